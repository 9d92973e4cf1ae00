/*
 * Picks a font family, through fontconfig, that can draw a given text in a requested face. The
 * face is matched first; when fontconfig answers with another family, a sans that covers Chinese
 * takes its place. The result is then checked character by character against the matched font's
 * charset, and any missing characters are matched again on their own. Each pattern is destroyed
 * once its family name has been copied out.
 */
#include "textfonts.h"

#include <fontconfig/fontconfig.h>
#include <mutex>
#include <vector>

namespace lmr {
namespace fonts {
namespace {

// Spaces, tabs, newlines and controls (U+0020 and below) are dropped, so they never count as
// missing. Decoding stops at the first sequence FcUtf8ToUcs4 rejects, and the rest of the text
// goes unchecked.
std::vector<FcChar32> codePoints(const std::string &text)
{
    std::vector<FcChar32> out;
    const FcChar8 *p = reinterpret_cast<const FcChar8 *>(text.data());
    int left = static_cast<int>(text.size());
    while (left > 0) {
        FcChar32 c = 0;
        int n = FcUtf8ToUcs4(p, &c, left);
        if (n <= 0)
            break;
        if (c > 0x20)
            out.push_back(c);
        p += n;
        left -= n;
    }
    return out;
}

std::string familyOf(FcPattern *match)
{
    FcChar8 *family = nullptr;
    if (match && FcPatternGetString(match, FC_FAMILY, 0, &family) == FcResultMatch && family)
        return reinterpret_cast<const char *>(family);
    return std::string();
}

// Substitutes in place, as FcFontMatch expects; the caller still destroys pattern and owns the
// returned match.
FcPattern *matchPattern(FcPattern *pattern)
{
    FcConfigSubstitute(nullptr, pattern, FcMatchPattern);
    FcDefaultSubstitute(pattern);
    FcResult result;
    return FcFontMatch(nullptr, pattern, &result);
}

bool sameFamily(const std::string &a, const std::string &b)
{
    return FcStrCmpIgnoreCase(reinterpret_cast<const FcChar8 *>(a.c_str()),
                              reinterpret_cast<const FcChar8 *>(b.c_str())) == 0;
}

} // namespace

std::string faceFor(const std::string &face, const std::string &text)
{
    static std::once_flag once;
    // call_once keeps two first calls on different threads from both initialising fontconfig.
    std::call_once(once, [] { FcInit(); });

    FcPattern *pattern = FcPatternCreate();
    FcPatternAddString(pattern, FC_FAMILY,
                       reinterpret_cast<const FcChar8 *>(face.empty() ? "Sans" : face.c_str()));
    FcPattern *match = matchPattern(pattern);
    FcPatternDestroy(pattern);
    std::string family = familyOf(match);
    // An empty face asked for Sans and takes whatever comes back.
    if (!face.empty() && !sameFamily(family, face)) {
        // The face is not installed: fontconfig's stand-in is often a Latin-only sans. Use a sans that
        // also covers Chinese, so the whole text keeps one look instead of mixing faces per glyph.
        FcPattern *cjk = FcPatternCreate();
        FcPatternAddString(cjk, FC_FAMILY, reinterpret_cast<const FcChar8 *>("sans-serif"));
        FcPatternAddString(cjk, FC_LANG, reinterpret_cast<const FcChar8 *>("zh-cn"));
        FcPattern *cjkMatch = matchPattern(cjk);
        FcPatternDestroy(cjk);
        if (cjkMatch && !familyOf(cjkMatch).empty()) {
            if (match)
                FcPatternDestroy(match);
            match = cjkMatch;
            family = familyOf(match);
        } else if (cjkMatch) {
            FcPatternDestroy(cjkMatch);
        }
    }

    std::vector<FcChar32> missing;
    FcCharSet *have = nullptr;
    // The charset belongs to match, so every lookup is done before match is destroyed below.
    if (match && FcPatternGetCharSet(match, FC_CHARSET, 0, &have) == FcResultMatch) {
        for (FcChar32 c : codePoints(text))
            if (!FcCharSetHasChar(have, c))
                missing.push_back(c);
    }
    if (match)
        FcPatternDestroy(match);
    // The requested face comes back only when fontconfig named no family at all.
    if (missing.empty())
        return family.empty() ? face : family;

    FcCharSet *need = FcCharSetCreate();
    for (FcChar32 c : missing)
        FcCharSetAddChar(need, c);
    FcPattern *byChars = FcPatternCreate();
    FcPatternAddCharSet(byChars, FC_CHARSET, need);
    FcPattern *fallback = matchPattern(byChars);
    FcPatternDestroy(byChars);
    FcCharSetDestroy(need);
    std::string other = familyOf(fallback);
    if (fallback)
        FcPatternDestroy(fallback);
    // For example, a Latin face with Chinese in the text: the Chinese characters are missing, so
    // they are matched alone and that family is used for the whole text.
    if (!other.empty())
        return other;
    return family.empty() ? face : family;
}

} // namespace fonts
} // namespace lmr
