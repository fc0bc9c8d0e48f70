// A user's locale as the environment names it, for the length of a test: the programs
// read the user's decimal separator from LC_ALL, LC_NUMERIC and LANG when a number is
// typed, so setting them here is what starting the program under that locale does.
#pragma once

#include <clocale>
#include <cstdlib>
#include <optional>
#include <string>

namespace test_support {

class UserLocale {
public:
    explicit UserLocale(const char* name) {
        for (const char* var : kVars) {
            const char* old = std::getenv(var);
            saved_[Index(var)] = old ? std::optional<std::string>(old) : std::nullopt;
        }
        ::setenv("LC_ALL", name, 1);
        ::setenv("LC_NUMERIC", name, 1);
        ::setenv("LANG", name, 1);
        // Whether the machine has it: a locale that does not exist is the C locale.
        locale_t probe = ::newlocale(LC_NUMERIC_MASK, name, locale_t(0));
        installed_ = probe != locale_t(0);
        if (probe) ::freelocale(probe);
    }
    ~UserLocale() {
        for (const char* var : kVars) {
            const auto& old = saved_[Index(var)];
            if (old)
                ::setenv(var, old->c_str(), 1);
            else
                ::unsetenv(var);
        }
    }
    UserLocale(const UserLocale&) = delete;
    UserLocale& operator=(const UserLocale&) = delete;

    bool installed() const { return installed_; }

private:
    static constexpr const char* kVars[3] = {"LC_ALL", "LC_NUMERIC", "LANG"};
    static int Index(const char* var) {
        for (int i = 0; i < 3; ++i)
            if (std::string(kVars[i]) == var) return i;
        return 0;
    }
    std::optional<std::string> saved_[3];
    bool installed_ = false;
};

}  // namespace test_support
