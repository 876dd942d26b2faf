#pragma once
// Code points that UTS #46 keeps as valid although IDNA2008 disallows them (symbols, punctuation and the
// like: U+2603 SNOWMAN, most emoji). See tools/url/generate_uts46_symbols.py.

namespace zv::url {

bool is_uts46_valid_symbol(char32_t code_point);

}  // namespace zv::url
