// libFuzzer target of the widget string converters: the first byte picks a
// coding (ANSI, UTF8, RUSS, GREE), the rest is the 8-bit text, terminated
// where the input ends. Every text converts or is refused with null; a
// converted text goes back to 8 bits and, in UTF8, reads the same again.
// Built by tests/fuzz/CMakeLists.txt with clang only; not part of the test
// suite.
#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "gui/widgets/widgets.h"
#include "platform/toolkit_headless.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (size == 0) return 0;
    const int coding = data[0] % 4;
    // Exactly the text and its terminator: a read past it is found.
    char *text = static_cast<char *>(std::malloc(size));
    std::memcpy(text, data + 1, size - 1);
    text[size - 1] = '\0';
    WidgetContext *ctx = qqInitWidgets("fuzz");
    if (ctx == nullptr) std::abort();
    char16_t *wide = qqGetUnicode(ctx, text, coding);
    if (wide != nullptr) {
        char *back = qqGetString(ctx, wide, coding);
        if (back == nullptr) std::abort();
        if (coding == kCodingUtf8) {
            char16_t *again = qqGetUnicode(ctx, back, coding);
            if (again == nullptr || std::memcmp(again, wide, (qqLengthUnicode(wide) + 1) * sizeof(char16_t)) != 0)
                std::abort();
            std::free(again);
        }
        std::free(back);
        std::free(wide);
    } else if (coding != kCodingUtf8) {
        std::abort();  // only UTF-8 can be malformed
    }
    std::free(text);
    vx_tkh_clear_boxes();
    return 0;
}
