#pragma once
// Runs a test's body in another language of the catalog and puts English,
// the language every test starts in, back on the way out.
#include "core/MessageCatalog.h"

namespace vek::test {

class ScopedLanguage {
public:
    explicit ScopedLanguage(int language) { SetLanguage(language); }
    ~ScopedLanguage() { SetLanguage(kLanguageEnglish); }
    ScopedLanguage(const ScopedLanguage&) = delete;
    ScopedLanguage& operator=(const ScopedLanguage&) = delete;
};

}  // namespace vek::test
