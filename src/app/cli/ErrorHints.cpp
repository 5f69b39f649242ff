#include "app/cli/ErrorHints.h"

namespace velto::cli {

ErrorHints::int_type ErrorHints::overflow(int_type c) {
    if (traits_type::eq_int_type(c, traits_type::eof())) {
        return traits_type::not_eof(c);
    }
    const char ch = traits_type::to_char_type(c);
    if (traits_type::eq_int_type(target_->sputc(ch), traits_type::eof())) {
        return traits_type::eof();
    }
    if (ch != '\n') {
        line_ += ch;
        return c;
    }
    if (!hinted_ && line_.find(kNoDevicesMessage) != std::string::npos) {
        hinted_ = true;
        target_->sputn(kNoDevicesHint, static_cast<std::streamsize>(
                                           std::char_traits<char>::length(kNoDevicesHint)));
    }
    line_.clear();
    return c;
}

std::streamsize ErrorHints::xsputn(const char* text, std::streamsize count) {
    for (std::streamsize i = 0; i < count; ++i) {
        if (traits_type::eq_int_type(overflow(traits_type::to_int_type(text[i])),
                                     traits_type::eof())) {
            return i;
        }
    }
    return count;
}

}  // namespace velto::cli
