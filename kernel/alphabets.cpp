// Alphabets: the base alphabet of every text, mixed alphabets entered and
// left with shift characters, the control characters of exponents, indexes
// and resets, and the conversion of input codes into the library's
// character codes.
#include "kernel/alphabets.h"

#include "include/vexlar.h"
#include "kernel/messages.h"
#include "kernel/state.h"
#include "kernel/strings.h"
#include "kernel/text_features.h"
#include "kernel/utf8.h"

namespace {

constexpr int kSlots = 6;
// The position of a key is the alphabet number, counted from 1. Callers of jqqind pass how many
// keys count: 6 stops before INST, 7 lets it in.
constexpr const char *kAlphabetKeys = "STAN+GREE+MATH+ITAL+SCRI+RUSS+INST";
constexpr const char *kControlKeys = "EXP +IND +RES +LEG +TEX ";

// Goes through unsigned char so that a byte above 127 stays positive: 0xE4 gives 228, not -28. A
// null pointer and an empty string both give 0.
int first_char(const char *text) { return text != nullptr ? static_cast<unsigned char>(text[0]) : 0; }

// A one-character string of ch in out (at least two bytes).
void one_char(char *out, int ch)
{
    out[0] = static_cast<char>(ch);
    out[1] = '\0';
}

// ---- The instruction alphabet's command buffer -------------------------------

bool argument_char(int c) { return (c >= '0' && c <= '9') || c == 'X' || c == 'x' || c == '-' || c == '.'; }

// Hands the collected command to inscmd and empties the buffer. With nothing collected only the
// reset takes place.
void run_command(PlotState *s)
{
    if (s->text_command_len > 0) inscmd(s, s->text_command_buffer, s->text_command_len);
    s->text_command_len = 0;
    s->text_command_letters = 0;
    s->text_command_buffer[0] = '\0';
}

void append_command(PlotState *s, int c)
{
    constexpr int kCapacity = sizeof s->text_command_buffer - 1;
    int n = s->text_command_len;
    // With a 10-byte buffer kCapacity is 9, so n stops at 8 and the terminator lands on index 9,
    // the last byte.
    if (n >= kCapacity) n = kCapacity - 1;  // a full buffer keeps overwriting its last place
    s->text_command_buffer[n] = static_cast<char>(c);
    s->text_command_buffer[n + 1] = '\0';
    s->text_command_len = n + 1;
}

// One character of an instruction stretch: blanks are ignored, arguments
// are collected, a letter first runs the command collected before it.
void collect_command(PlotState *s, int c)
{
    if (c == ' ') return;
    if (!argument_char(c)) {
        // For M3.5H the M finds no earlier letter and is stored, 3.5 follows it, and H then runs
        // M3.5 and starts the next command. The last command has no letter after it, so smixal
        // runs it at the shift-out character. X counts as an argument and so never triggers a run.
        if (s->text_command_letters > 0) run_command(s);
        s->text_command_letters += 1;
    }
    append_command(s, c);
}

// ---- Code conversion -------------------------------------------------------------

int code_page_index(int coding)
{
    switch (coding) {
    case kCodingIso1:
    // Unicode agrees with Latin-1 up to 255, so UTF-8 shares its table; qqgcod sends larger codes
    // to utf8_code.
    case kCodingUtf8: return 0;
    case kCodingIso2: return 1;
    case kCodingIso3: return 2;
    case kCodingIso5: return 3;
    case kCodingKoi8: return 4;
    case kCodingIso7: return 5;
    default: return -1;
    }
}

int apply(const CodeEntry &e, int *alphabet)
{
    // A zero alphabet in the entry keeps the caller's alphabet, and a zero code becomes the blank.
    if (e.alphabet != 0) *alphabet = e.alphabet;
    return e.code != 0 ? e.code : 32;
}

// UTF-8 beyond Latin-1: the Latin letters of the standard alphabet, the
// Greek and Cyrillic letters; everything else is the blank.
int utf8_code(int code, int *alphabet)
{
    if (code >= kUtf8LatinFirst && code <= kUtf8LatinLast) return apply(kUtf8Latin[code - kUtf8LatinFirst], alphabet);
    if (code >= kUtf8GreekFirst && code <= kUtf8GreekLast) return apply(kUtf8Greek[code - kUtf8GreekFirst], alphabet);
    if (code >= kUtf8CyrillicFirst && code <= kUtf8CyrillicLast)
        return apply(kUtf8Cyrillic[code - kUtf8CyrillicFirst], alphabet);
    return 32;
}

} // namespace

// Returns 1 if the character was used up as a shift or as part of an instruction, 0 if the caller
// still has to treat it as text. May change *alphabet.
int smixal(PlotState *s, int code, int *alphabet)
{
    if (s->text_mixed_alphabets_on == 0) return 0;
    if (s->text_shift_active != 0) {
        // The end character is tested before any shift-in, so one character can serve as both.
        // Until it arrives, the shift-in characters of other slots have no effect, and shifts do
        // not nest.
        if (code == s->text_shift_end_char) {
            if (*alphabet == kAlphabetInstruction) run_command(s);
            *alphabet = s->text_base_alphabet;
            s->text_shift_active = 0;
            return 1;
        }
        if (*alphabet != kAlphabetInstruction) return 0;
        collect_command(s, code);
        return 1;
    }
    for (int i = 0; i < kSlots; ++i) {
        const int k = s->text_mixed_alphabet[i];
        if (k == 0 || code != s->text_mixed_shift_in[i]) continue;
        *alphabet = k;
        s->text_shift_active = 1;
        s->text_shift_end_char = s->text_mixed_shift_out[i];
        // Starts the stretch with an empty buffer, so that nothing left from before runs with its
        // first letter.
        if (k == kAlphabetInstruction) {
            s->text_command_len = 0;
            s->text_command_letters = 0;
            s->text_command_buffer[0] = '\0';
        }
        return 1;
    }
    return 0;
}

int qqgcod(PlotState *s, int code, int *alphabet)
{
    if (code < 32) return 32;
    if (code <= 126 || s->text_coding == kCodingStan) return code;
    // Characters count from 32, so the last code is the count plus 31: 100 characters end at 131.
    // This test comes before the code pages, which would otherwise remap these codes.
    if (*alphabet == kAlphabetMath && code <= s->font_alphabet_char_count[kAlphabetMath - 1] + 31) return code;
    if (s->text_coding == kCodingUtf8 && code > 255) return utf8_code(code, alphabet);
    const int page = code_page_index(s->text_coding);
    if (page < 0 || code > 255) return 32;
    // Codes from 127 to 255 get here.
    return apply(kCodePages[page][code - kCodePageFirst], alphabet);
}

extern "C" {

VXL_API void basalf(const char *keyword)
{
    PlotState *s = chkini("basalf");
    const int k = jqqind(s, kAlphabetKeys, 6, keyword);
    if (k == 0) return;
    s->text_default_alphabet = k;
    s->text_alphabet = k;
}

VXL_API const char *getalf(void)
{
    PlotState *s = jqqlev(1, 3, "getalf");
    if (s == nullptr) return nullptr;
    static constexpr const char *kNames[6] = {"STANDARD", "GREEK", "MATHEMATIC", "ITALIC", "SCRIPT", "RUSSIAN"};
    const int k = s->text_default_alphabet;
    // A number outside 1 to 6 gives an empty string. The result lies in the state, and the next
    // call overwrites it.
    qqscpy(s->text_getalf_buffer, k >= 1 && k <= 6 ? kNames[k - 1] : "", sizeof s->text_getalf_buffer - 1);
    return s->text_getalf_buffer;
}

VXL_API void smxalf(const char *keyword, const char *shift_in, const char *shift_out, int slot)
{
    PlotState *s = chkini("smxalf");
    if (jqqval(s, slot, 1, kSlots) != 0) return;
    const int k = jqqind(s, kAlphabetKeys, 7, keyword);
    if (k == 0) return;
    // A mixed alphabet must differ from the default one; on a match the slot keeps its old entry.
    if (k == s->text_default_alphabet) {
        warnin(s, Warning::BaseAlphabetUnusable);
        return;
    }
    s->text_mixed_alphabet[slot - 1] = k;
    s->text_mixed_shift_in[slot - 1] = first_char(shift_in);
    s->text_mixed_shift_out[slot - 1] = first_char(shift_out);
    s->text_mixed_alphabets_on = 1;
}

VXL_API int gmxalf(const char *keyword, char *shift_in, char *shift_out)
{
    // Blanks are set before the checks, so the caller gets valid strings even when 0 is returned.
    // Each buffer needs two bytes.
    if (shift_in != nullptr) one_char(shift_in, ' ');
    if (shift_out != nullptr) one_char(shift_out, ' ');
    PlotState *s = jqqlev(1, 3, "gmxalf");
    if (s == nullptr) return 0;
    const int k = jqqind(s, kAlphabetKeys, 7, keyword);
    if (k == 0) return 0;
    for (int i = 0; i < kSlots; ++i) {
        if (s->text_mixed_alphabet[i] != k) continue;
        if (shift_in != nullptr) one_char(shift_in, s->text_mixed_shift_in[i]);
        if (shift_out != nullptr) one_char(shift_out, s->text_mixed_shift_out[i]);
        // Slots are numbered from 1; if several hold the alphabet, the lowest is reported.
        return i + 1;
    }
    return 0;
}

VXL_API void mixalf(void)
{
    PlotState *s = chkini("mixalf");
    // This is a separate flag from text_mixed_alphabets_on, which smxalf sets and smixal tests.
    s->text_mixed_alphabets = 1;
}

VXL_API void newmix(void)
{
    PlotState *s = chkini("newmix");
    // Indexes follow the order of kControlKeys: EXP, IND, RES. The characters for LEG and TEX stay
    // as they are.
    s->text_control_chars[0] = '^';
    s->text_control_chars[1] = '_';
    s->text_control_chars[2] = '%';
}

VXL_API void setmix(const char *character, const char *keyword)
{
    PlotState *s = chkini("setmix");
    const int i = jqqind(s, kControlKeys, 5, keyword);
    if (i == 0) return;
    // A null or empty string stores 0 as the control character.
    s->text_control_chars[i - 1] = static_cast<char>(first_char(character));
}

VXL_API const char *getmix(const char *keyword)
{
    PlotState *s = jqqlev(1, 3, "getmix");
    if (s == nullptr) return " ";
    const int i = jqqind(s, kControlKeys, 5, keyword);
    if (i == 0) return " ";
    // The returned string lives in the state and changes with the next successful call; the
    // failure paths return a constant blank instead.
    one_char(s->text_control_char_buffer, static_cast<unsigned char>(s->text_control_chars[i - 1]));
    return s->text_control_char_buffer;
}

VXL_API void setbas(double x)
{
    PlotState *s = chkini("setbas");
    s->text_script_shift = x;
}

VXL_API void setexp(double x)
{
    PlotState *s = chkini("setexp");
    s->text_script_size = x;
}

} // extern "C"
