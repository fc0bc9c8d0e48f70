// The persistent store of typed values that stands in for the Windows registry.
//
// Keys are paths such as "HKCU\SOFTWARE\RAVOK" or
// "HKLM\Software\Microsoft\Microsoft Games\Train Simulator\1.0"; like the registry,
// key and value names compare without regard to ASCII case and keep the spelling they
// were created with. A value has a type and raw bytes: the programs read values "as
// raw bytes up to N", whatever their type, so the bytes are what counts.
#pragma once

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace plat {

// The registry's own type numbers, so stored files read like the programs expect.
enum class RegType : std::uint32_t {
    String = 1,  // REG_SZ: text with its terminating NUL counted in the data
    Binary = 3,  // REG_BINARY
    Dword = 4,   // REG_DWORD: 4 bytes, little-endian
};

struct RegValue {
    RegType type = RegType::Binary;
    std::vector<std::uint8_t> data;

    static RegValue FromString(std::string_view text);  // adds the terminating NUL
    static RegValue FromDword(std::uint32_t value);
    static RegValue FromBinary(const void* bytes, std::size_t size);
};

class SettingsStore {
public:
    virtual ~SettingsStore() = default;

    virtual bool KeyExists(std::string_view key) const = 0;
    // Creates the key (and its parents) when it is missing; true when it exists after.
    virtual bool CreateKey(std::string_view key) = 0;
    virtual std::optional<RegValue> Get(std::string_view key, std::string_view name) const = 0;
    // Creates the key when missing. False when the value could not be stored.
    virtual bool Set(std::string_view key, std::string_view name, const RegValue& value) = 0;
    virtual bool Delete(std::string_view key, std::string_view name) = 0;
};

// Copies the raw bytes of a value into a member of `size` bytes, the way the programs
// read the registry: a missing value, or one larger than the member, leaves the member
// unchanged and answers false; a smaller one fills only the first bytes.
bool ReadRawValue(const SettingsStore& store, std::string_view key, std::string_view name,
                  void* member, std::size_t size);

template <class T>
bool ReadRawValue(const SettingsStore& store, std::string_view key, std::string_view name,
                  T& member) {
    return ReadRawValue(store, key, name, &member, sizeof member);
}

// A string value as text: the bytes up to the first NUL (a value stored without one
// comes back whole). nullopt when the value is missing.
std::optional<std::string> ReadStringValue(const SettingsStore& store, std::string_view key,
                                           std::string_view name);

// Kept in memory only: for tests, and as the base of the file-backed store.
class MemorySettingsStore : public SettingsStore {
public:
    bool KeyExists(std::string_view key) const override;
    bool CreateKey(std::string_view key) override;
    std::optional<RegValue> Get(std::string_view key, std::string_view name) const override;
    bool Set(std::string_view key, std::string_view name, const RegValue& value) override;
    bool Delete(std::string_view key, std::string_view name) override;

    struct Entry {
        std::string name;
        RegValue value;
    };
    struct Key {
        std::string path;
        std::vector<Entry> values;
    };
    const std::vector<Key>& Keys() const { return keys_; }
    void Clear() { keys_.clear(); }

private:
    Key* FindKey(std::string_view key);
    const Key* FindKey(std::string_view key) const;
    std::vector<Key> keys_;
};

// The store kept in a text file in the layout of a ".reg" export, so a person can read
// and edit it. Every change re-reads the file, applies itself and replaces the file
// through a temporary file and a rename: both programs share the file, and neither may
// lose the other's values or leave a half-written file behind.
class FileSettingsStore : public SettingsStore {
public:
    explicit FileSettingsStore(std::filesystem::path file);

    // $MSTS_TOOLS_REGISTRY when set, else $XDG_CONFIG_HOME (or ~/.config)
    // "/msts-route-tools/registry.reg".
    static std::filesystem::path DefaultPath();

    const std::filesystem::path& Path() const { return file_; }

    bool KeyExists(std::string_view key) const override;
    bool CreateKey(std::string_view key) override;
    std::optional<RegValue> Get(std::string_view key, std::string_view name) const override;
    bool Set(std::string_view key, std::string_view name, const RegValue& value) override;
    bool Delete(std::string_view key, std::string_view name) override;

private:
    bool Reload() const;
    bool Save() const;
    std::filesystem::path file_;
    mutable MemorySettingsStore cache_;
};

// The application framework's profile functions: values under
// "HKCU\Software\<company>\<application>\<section>".
class Profile {
public:
    Profile(SettingsStore& store, std::string application,
            std::string company = "Local AppWizard-Generated Applications");

    std::string SectionKey(std::string_view section) const;

    int GetProfileInt(std::string_view section, std::string_view entry, int defaultValue) const;
    std::string GetProfileString(std::string_view section, std::string_view entry,
                                 std::string_view defaultValue = {}) const;
    std::optional<std::vector<std::uint8_t>> GetProfileBinary(std::string_view section,
                                                              std::string_view entry) const;
    bool WriteProfileInt(std::string_view section, std::string_view entry, int value);
    bool WriteProfileString(std::string_view section, std::string_view entry,
                            std::string_view value);
    bool WriteProfileBinary(std::string_view section, std::string_view entry, const void* bytes,
                            std::size_t size);

    SettingsStore& Store() const { return store_; }

private:
    SettingsStore& store_;
    std::string root_;
};

// The MSTS installation's registry entry, shared by both programs.
inline constexpr std::string_view kMstsKey =
    "HKLM\\Software\\Microsoft\\Microsoft Games\\Train Simulator\\1.0";
inline constexpr std::string_view kMstsPathValue = "Path";

}  // namespace plat
