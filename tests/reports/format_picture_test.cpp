// FORMAT pictures of the template report: the scan into fields, the field
// formats and the default formats, and the placing of values into records.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "platform/ftext.h"
#include "reports/template_format.h"

namespace {

using qor::CText;
using qor::Text;
using qor::tmpl::Edit;
using qor::tmpl::FieldKind;
using qor::tmpl::FieldTable;

FieldTable scan(const std::string& line) {
  FieldTable t;
  qor::tmpl::scan_format(CText(line), t);
  return t;
}

// One picture, the field it gives, and 12.25 written by that field's format.
struct PictureCase {
  const char* line;
  FieldKind kind;
  int64_t width, ndec, nexp;
  const char* ffmt;
  const char* shown;  // 12.25 under the field's own format
};

TEST(FormatPicture, NumberPicturesAndTheirFormats) {
  const std::vector<PictureCase> cases = {
      {"FORMAT 00000", FieldKind::integer, 5, 0, 0, "(I  5,A1)", "   12"},
      {"FORMAT 000", FieldKind::integer, 3, 0, 0, "(I  3,A1)", " 12"},
      {"FORMAT 0000.00", FieldKind::fixed, 7, 2, 0, "(F 7. 2,A1)", "  12.25"},
      {"FORMAT 00.", FieldKind::fixed, 3, 0, 0, "(F 3. 0,A1)", "12."},
      {"FORMAT 0.0000E+00", FieldKind::e_exponent, 10, 4, 2, "( 1P,E10. 4E 2,A1)", "1.2250E+01"},
      {"FORMAT 0.00E+00", FieldKind::e_exponent, 8, 2, 2, "( 1P,E 8. 2E 2,A1)", "1.22E+01"},
      // A D picture prints with the letter E.
      {"FORMAT 00.000D+000", FieldKind::d_exponent, 11, 3, 3, "( 1P,E11. 3E 3,A1)", " 1.225E+001"},
      {"FORMAT 0.000D+00", FieldKind::d_exponent, 9, 3, 2, "( 1P,E 9. 3E 2,A1)", "1.225E+01"},
      // General: decimals at most the width less 6.
      {"FORMAT 0.000000G+0", FieldKind::general, 11, 5, 1, "( 1P,G11. 5,A1)", " 12.250    "},
      // Exponent parts too short for the letter and the sign.
      {"FORMAT 0E+", FieldKind::integer, 3, 0, 0, "(I  3,A1)", " 12"},
      {"FORMAT 0.0E", FieldKind::fixed, 4, 1, 0, "(F 4. 1,A1)", "12.2"},
      // Pictures that would give negative decimals get none.
      {"FORMAT 0E", FieldKind::fixed, 2, 0, 0, "(F 2. 0,A1)", "**"},
      {"FORMAT 0G+0", FieldKind::general, 4, 0, 1, "( 1P,G 4. 0,A1)", "****"},
      {"FORMAT 0.00G+0", FieldKind::general, 7, 1, 1, "( 1P,G 7. 1,A1)", "1.2E+01"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.line);
    const FieldTable t = scan(c.line);
    ASSERT_EQ(t.count, 1);
    const auto& f = t(1);
    EXPECT_EQ(f.kind, c.kind);
    EXPECT_EQ(f.start, 2);
    EXPECT_EQ(f.width, c.width);
    EXPECT_EQ(f.end, 1 + c.width);
    EXPECT_EQ(f.ndec, c.ndec);
    EXPECT_EQ(f.nexp, c.nexp);
    EXPECT_EQ(f.ffmt.cview().trimmed().str(), c.ffmt);
    EXPECT_EQ(qor::tmpl::edit_number(f.edit, 12.25), c.shown);
  }
}

TEST(FormatPicture, DefaultFormatsByValueKind) {
  struct Case {
    FieldKind kind;
    const char* text;
    const char* shown;  // 12.25 under the default format ("" for texts)
  };
  const std::vector<Case> cases = {
      {FieldKind::name, "(A)", ""},
      {FieldKind::integer, "(I8,A1)", "      12"},
      {FieldKind::fixed, "(F12.4,A1)", "     12.2500"},
      {FieldKind::e_exponent, "(1P,E12.4,A1)", "  1.2250E+01"},
      {FieldKind::d_exponent, "(1P,D12.4,A1)", "  1.2250D+01"},
      {FieldKind::general, "(1P,G12.5,A1)", "  12.250    "},
      {FieldKind::text, "(A)", ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(qor::tmpl::default_format_text(c.kind).str(), c.text);
    const Edit e = qor::tmpl::default_edit(c.kind);
    if (c.shown[0] != '\0') EXPECT_EQ(qor::tmpl::edit_number(e, 12.25), c.shown);
    else EXPECT_EQ(e.letter, 'A');
  }
}

struct FieldAt {
  FieldKind kind;
  int64_t start, width;
};

void expect_fields(const std::string& line, const std::vector<FieldAt>& want) {
  SCOPED_TRACE(line);
  const FieldTable t = scan(line);
  ASSERT_EQ(t.count, static_cast<int64_t>(want.size()));
  for (size_t k = 0; k < want.size(); ++k) {
    const auto& f = t(static_cast<int64_t>(k + 1));
    EXPECT_EQ(f.kind, want[k].kind) << "field " << k + 1;
    EXPECT_EQ(f.start, want[k].start) << "field " << k + 1;
    EXPECT_EQ(f.width, want[k].width) << "field " << k + 1;
    EXPECT_EQ(f.end, want[k].start + want[k].width - 1) << "field " << k + 1;
  }
}

TEST(FormatPicture, FieldsSplitAndStartColumns) {
  expect_fields("FORMATCCCAAA", {{FieldKind::name, 1, 3}, {FieldKind::text, 4, 3}});
  expect_fields("FORMAT 000CCC", {{FieldKind::integer, 2, 3}, {FieldKind::name, 5, 3}});
  expect_fields("FORMAT CCCCCC 0000.00 0.000D+00",
                {{FieldKind::name, 2, 6}, {FieldKind::fixed, 9, 7}, {FieldKind::d_exponent, 17, 9}});
  // Placeholders take columns but make no field.
  expect_fields("FORMAT xyCC-=AA", {{FieldKind::name, 4, 2}, {FieldKind::text, 8, 2}});
  // Lower case is read upper-cased, but not between single quotes.
  expect_fields("FORMAT cccc 00.0", {{FieldKind::name, 2, 4}, {FieldKind::fixed, 7, 4}});
  expect_fields("FORMAT 'c' 'C'", {{FieldKind::name, 7, 1}});
  // A comment is scanned as picture: the A of NAME is a text field.
  expect_fields("FORMAT 00 ! name", {{FieldKind::integer, 2, 2}, {FieldKind::text, 8, 1}});
  // Nothing, or nothing that starts a field.
  expect_fields("FORMAT", {});
  expect_fields("FORMAT  xyz - + . E !", {});
}

TEST(FormatPicture, AFreshFormatReplacesTheTable) {
  FieldTable t;
  qor::tmpl::scan_format(CText("FORMAT CC 00 AA"), t);
  ASSERT_EQ(t.count, 3);
  qor::tmpl::scan_format(CText("FORMAT 0.00"), t);
  ASSERT_EQ(t.count, 1);
  EXPECT_EQ(t(1).kind, FieldKind::fixed);
  EXPECT_EQ(t(1).width, 4);
}

TEST(FormatPicture, FieldsAfterTheTwentiethAreIgnored) {
  std::string line = "FORMAT";
  for (int k = 0; k < 25; ++k) line += " C";
  const FieldTable t = scan(line);
  ASSERT_EQ(t.count, qor::tmpl::kMaxFields);
  EXPECT_EQ(t(20).start, 40);
  EXPECT_EQ(t(20).kind, FieldKind::name);
}

TEST(FormatPicture, ALongLineIsReadAsOneRecord) {
  // 200 characters: the picture ends at column 132 of the line.
  const FieldTable names = scan("FORMAT " + std::string(193, 'C'));
  ASSERT_EQ(names.count, 1);
  EXPECT_EQ(names(1).start, 2);
  EXPECT_EQ(names(1).end, 126);
  // A field that starts past column 132 is not there.
  const FieldTable none = scan("FORMAT" + std::string(130, ' ') + "0000.00");
  EXPECT_EQ(none.count, 0);
}

TEST(FormatPicture, AHundredColumnNumberKeepsItsFormat) {
  // The format text has two columns for the width; the field itself works.
  const FieldTable t = scan("FORMAT " + std::string(97, '0') + ".00");
  ASSERT_EQ(t.count, 1);
  const auto& f = t(1);
  EXPECT_EQ(f.kind, FieldKind::fixed);
  EXPECT_EQ(f.width, 100);
  EXPECT_EQ(f.ndec, 2);
  EXPECT_EQ(f.ffmt.cview().trimmed().str(), "(F**. 2,A1)");
  std::string rec(101, '?');
  qor::tmpl::put_number(Text(rec.data(), 101), f.edit, 12.25, ',');
  EXPECT_EQ(rec, std::string(95, ' ') + "12.25,");
}

TEST(FormatPicture, NumbersIntoRecords) {
  const auto field = [](const char* line) { return scan(line)(1); };
  const auto fixed = field("FORMAT 0000.00");
  const auto dpic = field("FORMAT 0.000D+00");
  const auto integer = field("FORMAT 00000");
  const auto epic = field("FORMAT 0.0000000E+00");  // width 13
  const Edit deflt = qor::tmpl::default_edit(FieldKind::d_exponent);
  struct Case {
    Edit edit;
    int64_t record;
    double v;
    char delim;
    const char* want;
  };
  const std::vector<Case> cases = {
      {fixed.edit, 8, 12.25, ',', "  12.25,"},
      {dpic.edit, 10, 0.5, ',', "5.000E-01,"},
      {fixed.edit, 8, 12.25, ' ', "  12.25 "},
      // A number that does not fit its picture: asterisks, delimiter kept.
      {fixed.edit, 8, 123456.0, ',', "*******,"},
      {dpic.edit, 10, -0.5, ',', "*********,"},
      // The default form is 13 columns; a narrower record shows asterisks.
      {deflt, 6, 12.25, ',', "*****,"},
      {deflt, 13, 12.25, ';', "  1.2250D+01;"},
      {deflt, 14, 12.25, ';', "  1.2250D+01; "},
      {deflt, 1, 12.25, ',', ","},
      {integer.edit, 6, -4.5, ',', "   -4,"},
      {integer.edit, 6, 1.0e30, ',', "*****,"},
      {epic.edit, 14, 12.25, ',', "1.2250000E+01,"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.want);
    std::string rec(static_cast<size_t>(c.record), '?');
    qor::tmpl::put_number(Text(rec.data(), c.record), c.edit, c.v, c.delim);
    EXPECT_EQ(rec, c.want);
  }
}

TEST(FormatPicture, TextsIntoRecords) {
  struct Case {
    const char* text;
    int64_t record;
    bool mark_cut;
    const char* want;
  };
  const std::vector<Case> cases = {
      {"FEED", 7, true, "FEED,  "},
      {"ABCDEF", 7, true, "ABCDEF,"},      // exactly the field width
      {"ABCDEFG", 7, true, "ABCDE*,"},     // one longer: cut, ends in *
      {"FEEDSTREAM", 7, false, "FEEDST,"},  // names are cut plainly
      {" 5-MAR-2024", 9, true, " 5-MAR-*,"},
      {" 5-MAR-2024", 12, true, " 5-MAR-2024,"},
      {"   Solved  ", 11, true, "   Solved, "},  // leading blanks stay
      {"X", 1, true, ","},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    std::string rec(static_cast<size_t>(c.record), '?');
    qor::tmpl::put_text(Text(rec.data(), c.record), CText(c.text), ',', c.mark_cut);
    EXPECT_EQ(rec, c.want);
  }
  // No text: the record is left as it is.
  std::string rec = "-----";
  qor::tmpl::put_text(Text(rec.data(), 5), CText("   "), ',');
  EXPECT_EQ(rec, "-----");
}

}  // namespace
