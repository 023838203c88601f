#pragma once
// Faces that lend the text renderer a character its own face lacks, found through
// fontconfig's character sets. Like the cache, used under FontCacheMutex() only.

#include <string>

struct FT_FaceRec_;
struct _FcConfig;

namespace platform::gdi {

// A face set to `em` pixels that has the character; null when no installed face has it.
FT_FaceRec_* FallbackFace(char32_t codepoint, int em, bool bold, bool italic);
// Closes every lending face, for a reset of the cache.
void ForgetFallbacks();

// The cache's own: its fontconfig configuration, and a file's face when it has outlines and
// a Unicode map (null otherwise).
_FcConfig* FontConfig();
FT_FaceRec_* OpenScalableFace(const std::string& file, int index);

} // namespace platform::gdi
