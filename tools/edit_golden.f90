! Generator of tests/data/edit_golden.tsv, the expected output of the edit
! descriptor helpers (src/platform/edit.h).  The table is committed; this
! program is not part of the build and is kept only to regenerate it, from
! the repository root:
!
!   gfortran -ffree-line-length-none -o /tmp/edit_golden tools/edit_golden.f90
!   /tmp/edit_golden > tests/data/edit_golden.tsv
!
! Each data line holds three tab-separated columns:
!   descriptor   the edit descriptor as written in a format, scale factor
!                first ("I6", "F10.2", "1PD12.5", "E10.4E2", "A5"); "*" and "*I" are
!                a list-directed real and integer, each as a whole record;
!                a leading "r" marks formatted input
!                ("rF10.3", "rI10")
!   value        a real as the 16 hex digits of its bit pattern, an integer
!                in decimal, a text (and an input field) between [ and ]
!   expected     the field written, between [ and ]; for input the value
!                read (hex bits or decimal) or ERR (bad character)
!                or OVF (integer out of range)
! Lines starting with # are comments.
program edit_golden
  implicit none
  integer, parameter :: i8 = selected_int_kind(18)
  integer, parameter :: nreal = 80, nint = 30

  real(8) :: rv(nreal)
  integer(i8) :: iv(nint)
  character(len=12) :: rdesc(74)
  character(len=8) :: idesc(18)
  integer :: nrd, nid, k, j

  call set_reals()
  call set_ints()
  call set_descriptors()

  print '(a)', '# Expected fields of the edit descriptors, written by gfortran; see tools/edit_golden.f90'
  print '(a)', '# descriptor<TAB>value<TAB>[expected]'

  do k = 1, nrd
    do j = 1, nreal
      call real_row(trim(rdesc(k)), rv(j))
    end do
  end do
  do k = 1, nid
    do j = 1, nint
      call int_row(trim(idesc(k)), iv(j))
    end do
  end do
  call text_rows()
  call list_rows()
  call read_rows()

contains

  subroutine set_reals()
    real(8) :: tiny_sub, big
    tiny_sub = transfer(1_i8, 1d0)              ! smallest subnormal
    big = huge(1d0)
    rv = [ 0d0, -0d0, tiny_sub, tiny(1d0), 1d-100, 1d-99, 1d-5, 0.001d0, -0.001d0, 0.004d0, &
         -0.004d0, 0.005d0, 0.0049999d0, 0.05d0, -0.05d0, 0.09999d0, 0.099996d0, 0.0999996d0, 0.1d0, 0.125d0, &
         0.375d0, 0.5d0, -0.5d0, 0.95d0, 0.995d0, 0.9999996d0, 1d0, -1d0, 1.5d0, 2.5d0, &
         3.14159265358979d0, -3.14159265358979d0, 2d0/3d0, 9.9995d0, 9.99995d0, 9.999995d0, 10d0, -10d0, 99.995d0, 99.9995d0, &
         123.4567d0, -123.4567d0, 999.5d0, 999.4999d0, 1000d0, 12345.678d0, -12345.678d0, 99999.5d0, 1d6, 1234567.89d0, &
         1d9, 9999999999d0, 1d10, 1d15, 1d16, 1d17, 1d20, 1d34, 9.99999d99, 9.999999d99, &
         1d99, 1d100, -1d100, 1.5d-100, 1d-101, 1d200, -1d200, 1d-300, big, -big, &
         0.0999995d0, 0.09995d0, 0.9995d0, 0.99995d0, 0.999995d0, 999.95d0, 9999.5d0, 9999.95d0, 0.0995d0, 99.95d0 ]
  end subroutine

  subroutine set_ints()
    iv = [ 0_i8, 1_i8, -1_i8, 7_i8, -7_i8, 9_i8, 10_i8, -9_i8, -10_i8, 59_i8, &
         99_i8, 100_i8, -99_i8, -100_i8, 999_i8, 1000_i8, 2024_i8, 12345_i8, -12345_i8, 99999_i8, &
         -99999_i8, 100000_i8, 999999_i8, -999999_i8, 1000000_i8, 2147483647_i8, -2147483648_i8, 9999999999_i8, &
         huge(1_i8), -huge(1_i8) - 1_i8 ]
  end subroutine

  subroutine set_descriptors()
    rdesc(1:24) = [character(len=12) :: 'F10.2', 'F10.3', 'F10.4', 'F10.0', 'F12.5', 'F8.3', 'F7.2', 'F6.2', &
         'F5.2', 'F4.2', 'F3.2', 'F3.1', 'F4.1', 'F5.0', 'F2.0', 'F1.0', 'F6.3', 'F15.0', 'F20.10', 'F25.3', &
         'F4.0', 'F9.6', 'F3.0', 'F2.1']
    rdesc(25:41) = [character(len=12) :: 'E12.5', 'E10.3', 'E11.4', 'E10.4', 'E9.4', 'E8.1', 'E15.7', 'E7.1', &
         '1PE12.5', '1PE11.4', '1PE10.3', '1PE12.3', '1PE9.2', '1PE8.1', '1PE7.1', '1PE6.0', '1PE5.0']
    rdesc(42:49) = [character(len=12) :: '2PE12.5', '3PE12.5', '-1PE12.5', '-2PE12.5', '1PE10.4E2', 'E12.5E3', &
         '1PE12.4E3', '1PE11.3E1']
    rdesc(50:60) = [character(len=12) :: 'D12.5', 'D14.7', '1PD12.5', '1PD14.7', '1PD15.7', '1PD20.6', '1PD10.1', &
         '1PD11.3', '1PD8.2', '1PD18.7', '1PD12.2']
    rdesc(61:72) = [character(len=12) :: 'G12.5', 'G12.3', 'G10.3', 'G8.2', 'G6.2', 'G14.6', 'G15.7', 'G12.4E3', &
         '1PG12.5', '1PG12.3', '1PG10.3', '2PG12.5']
    rdesc(73:74) = [character(len=12) :: 'F330.2', '1PE420.400']   ! wider than any line
    nrd = 74
    idesc(1:18) = [character(len=8) :: 'I1', 'I2', 'I3', 'I4', 'I5', 'I6', 'I10', 'I20', 'I21', &
         'I2.2', 'I4.4', 'I6.3', 'I5.0', 'I1.0', 'I3.3', 'I20.19', 'I21.20', 'I0']
    nid = 18
  end subroutine

  ! The field between brackets: '(A,<desc>,A)' keeps its trailing blanks.
  subroutine real_row(desc, v)
    character(len=*), intent(in) :: desc
    real(8), intent(in) :: v
    character(len=500) :: out
    write(out, '(a,' // desc // ',a)') '[', v, ']'
    print '(a,a,z16.16,a,a)', desc, char(9), transfer(v, 1_i8), char(9), trim(out)
  end subroutine

  subroutine int_row(desc, v)
    character(len=*), intent(in) :: desc
    integer(i8), intent(in) :: v
    character(len=300) :: out
    write(out, '(a,' // desc // ',a)') '[', v, ']'
    print '(a,a,i0,a,a)', desc, char(9), v, char(9), trim(out)
  end subroutine

  subroutine text_rows()
    character(len=16) :: txt(6)
    integer :: tl(6), m, n
    character(len=8) :: ad(6)
    character(len=300) :: out
    txt = [character(len=16) :: 'x', 'abc', 'abcde', 'hello world', ' lead', 'trail  ']
    tl = [1, 3, 5, 11, 5, 7]
    ad = [character(len=8) :: 'A', 'A1', 'A3', 'A5', 'A8', 'A12']
    do m = 1, 6
      do n = 1, 6
        write(out, '(a,' // trim(ad(m)) // ',a)') '[', txt(n)(1:tl(n)), ']'
        print '(a,a,a,a,a,a,a)', trim(ad(m)), char(9), '[', txt(n)(1:tl(n)), ']', char(9), trim(out)
      end do
    end do
  end subroutine

  ! One list-directed item per record, read back whole through a scratch
  ! file, so the trailing blanks of the record are kept.
  subroutine list_rows()
    integer :: u, k, n, ios
    character(len=300) :: rec
    open(newunit=u, status='scratch', form='formatted')
    do k = 1, nreal
      write(u, *) rv(k)
    end do
    do k = 1, nint
      write(u, *) iv(k)
    end do
    rewind(u)
    do k = 1, nreal + nint
      read(u, '(a)', advance='no', size=n, iostat=ios) rec
      if (k <= nreal) then
        print '(a,a,z16.16,a,a,a,a)', '*', char(9), transfer(rv(k), 1_i8), char(9), '[', rec(1:n), ']'
      else
        print '(a,a,i0,a,a,a,a)', '*I', char(9), iv(k - nreal), char(9), '[', rec(1:n), ']'
      end if
    end do
    close(u)
  end subroutine

  subroutine read_rows()
    character(len=12) :: fld(48)
    integer :: fl(48), k, m, ios
    character(len=8) :: fd(5), idd(3)
    real(8) :: x
    integer(i8) :: n
    fld = [character(len=12) :: '1234', '  1 2 3 4 ', '1.5', '-1.5', '+.5', '1.5D+02', '1.5d2', '1.5E-2', &
         '1.5+02', '1.5-02', '15+2', '1234E2', '1.5 E 2', '-  1.5', '12.', '.', '-', 'E5', &
         '', '   ', '1x5', '1.5e', '1.5e+', '1.5+', '1.5.2', '--5', '1,5', '0.001', &
         '123456789012', '1e400', '-1e400', '1e-400', 'Inf', '-inf', 'NaN', 'infinity', 'infin', &
         '99999999999', '0', '-0', '1.23456789', '9.999999999', '.0005', '7D', '1.5Q2', '+', &
         '12 34', '1e5']
    fl = [4, 10, 3, 4, 3, 7, 5, 6, 6, 6, 4, 6, 7, 6, 3, 1, 1, 2, 0, 3, 3, 4, 5, 4, 5, 3, 3, 5, &
         12, 5, 6, 6, 3, 4, 3, 8, 5, 11, 1, 2, 10, 11, 5, 2, 5, 1, 5, 3]
    fd = [character(len=8) :: 'F10.3', 'F10.0', 'F10.2', 'F12.5', 'F5.1']
    do m = 1, 5
      do k = 1, 48
        x = -7d0
        read(fld(k)(1:fl(k)), '(' // trim(fd(m)) // ')', iostat=ios) x
        if (ios == 0) then
          print '(a,a,a,a,a,a,z16.16)', 'r' // trim(fd(m)), char(9), '[', fld(k)(1:fl(k)), ']', char(9), &
               transfer(x, 1_i8)
        else
          print '(a,a,a,a,a,a,a)', 'r' // trim(fd(m)), char(9), '[', fld(k)(1:fl(k)), ']', char(9), status_word(ios)
        end if
      end do
    end do
    idd = [character(len=8) :: 'I10', 'I5', 'I20']
    do m = 1, 3
      do k = 1, 48
        n = -7
        read(fld(k)(1:fl(k)), '(' // trim(idd(m)) // ')', iostat=ios) n
        if (ios == 0) then
          print '(a,a,a,a,a,a,i0)', 'r' // trim(idd(m)), char(9), '[', fld(k)(1:fl(k)), ']', char(9), n
        else
          print '(a,a,a,a,a,a,a)', 'r' // trim(idd(m)), char(9), '[', fld(k)(1:fl(k)), ']', char(9), status_word(ios)
        end if
      end do
    end do
    ! The extremes of the integer range.
    call int_read('I20', '9223372036854775807')
    call int_read('I20', '-9223372036854775808')
    call int_read('I20', '9223372036854775808')
    call int_read('I21', '-9223372036854775809')
  end subroutine

  subroutine int_read(desc, txt)
    character(len=*), intent(in) :: desc, txt
    integer :: ios
    integer(i8) :: n
    n = -7
    read(txt, '(' // desc // ')', iostat=ios) n
    if (ios == 0) then
      print '(a,a,a,a,a,a,i0)', 'r' // desc, char(9), '[', txt, ']', char(9), n
    else
      print '(a,a,a,a,a,a,a)', 'r' // desc, char(9), '[', txt, ']', char(9), status_word(ios)
    end if
  end subroutine

  function status_word(ios) result(w)
    integer, intent(in) :: ios
    character(len=3) :: w
    if (ios == 5011) then
      w = 'OVF'
    else
      w = 'ERR'
    end if
  end function

end program edit_golden
