int qor_placeholder_unused = 0;
