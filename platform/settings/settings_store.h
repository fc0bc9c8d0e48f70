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
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

struct stat;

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

    // What went wrong reading the stored values, as a message for the user that names the
    // store; empty when nothing did. False from Readable when the values could not be
    // read at all: a value then reads as absent although it may well be stored.
    virtual std::string ReadProblem() const { return {}; }
    virtual bool Readable() const { return true; }

    // The two ends of a SettingsWriteGroup (below); groups may nest. A store kept in
    // memory has nothing to hold back.
    virtual void BeginWriteGroup() {}
    virtual bool EndWriteGroup() { return true; }
};

// Changes made together, written together: while a group lives, the store's changes are
// kept (Get reads them back) and its file is written once, when the outermost group ends,
// instead of once per change. A program that stores many values at once (the editor's
// settings at exit) thus waits for the disk once, and a kill before the end leaves the
// file as it was before the group, never with part of it. A change the file could not
// take (one that would make it too large to read back) is refused at once, as without a
// group.
class SettingsWriteGroup {
public:
    explicit SettingsWriteGroup(SettingsStore& store) : store_(store) { store_.BeginWriteGroup(); }
    ~SettingsWriteGroup() {
        if (!ended_) store_.EndWriteGroup();
    }
    SettingsWriteGroup(const SettingsWriteGroup&) = delete;
    SettingsWriteGroup& operator=(const SettingsWriteGroup&) = delete;

    // Ends the group now: false when its changes could not be written.
    bool End() {
        if (ended_) return true;
        ended_ = true;
        return store_.EndWriteGroup();
    }

private:
    SettingsStore& store_;
    bool ended_ = false;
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
//
// The keys form a tree: a key knows the keys one level below it by their own name, not
// by their whole path, so a key of many levels costs its length once, not once a level.
// Names are found through tables of positions that fold case as they compare, so that a
// lookup, however deep, asks nothing of the heap.
class MemorySettingsStore : public SettingsStore {
public:
    bool KeyExists(std::string_view key) const override;
    bool CreateKey(std::string_view key) override;
    std::optional<RegValue> Get(std::string_view key, std::string_view name) const override;
    bool Set(std::string_view key, std::string_view name, const RegValue& value) override;
    bool Set(std::string_view key, std::string_view name, RegValue&& value);
    // Makes room in an existing key for `more` values.
    void Reserve(std::string_view key, std::size_t more);
    bool Delete(std::string_view key, std::string_view name) override;

    // The same by a key's position in Keys(), for a reader that names one key many times:
    // the position of the key, created when missing (nullopt when the path is not usable),
    // of an existing key, and a value set in the key at a position.
    std::optional<std::size_t> CreateKeyAt(std::string_view key);
    std::optional<std::size_t> FindKeyAt(std::string_view key) const;
    bool SetAt(std::size_t key, std::string_view name, RegValue&& value);
    void ReserveAt(std::size_t key, std::size_t more);

    struct Entry {
        std::string name;
        RegValue value;
    };
    struct Key {
        // The whole path as created; the text is shared with the keys above it that were
        // created along with it, and lives as long as any copy of the store.
        std::string_view path;
        std::vector<Entry> values;
        bool hasSubkeys = false;
    };
    // In the order the keys were created; a key's position never changes.
    const std::vector<Key>& Keys() const { return keys_; }
    void Clear();

private:
    // Names within owners (a key's values by the key's position, a key by its parent's
    // position + 1, 0 for the keys at the top), each found by its name without regard to
    // ASCII case. The table holds positions and hashes only; the names stay where the
    // store keeps them, and the caller says how to read the name at a position.
    class NameTable {
    public:
        static constexpr std::size_t kNone = std::size_t(-1);
        // The slot of `name` in `owner`, or kNone; nameAt(item) is the name of an item.
        template <class NameAt>
        std::size_t Find(std::size_t owner, std::string_view name, NameAt nameAt) const;
        std::size_t Item(std::size_t slot) const { return slots_[slot].item; }
        void SetItem(std::size_t slot, std::size_t item) {
            slots_[slot].item = std::uint32_t(item);
        }
        // `name` must not be in `owner` yet.
        void Insert(std::size_t owner, std::string_view name, std::size_t item);
        void Erase(std::size_t slot);
        void Clear() {
            slots_.clear();
            used_ = 0;
        }

    private:
        // Owners and items are positions below 2^32 - 1 (CreateKeyAt sees to it).
        static constexpr std::uint32_t kFree = std::uint32_t(-1);
        struct Slot {
            std::uint32_t hash = 0;
            std::uint32_t owner = 0;
            std::uint32_t item = kFree;
        };
        static std::uint32_t Hash(std::size_t owner, std::string_view name);
        std::vector<Slot> slots_;  // a power of two of them, at most half used
        std::size_t used_ = 0;
    };
    // The name of the key at a position: its path's last component.
    std::string_view KeyName(std::size_t key) const;
    // A key's keys one level below, by the owner's number as in NameTable, and its values
    // are searched in turn while there are only a few: most keys have one key below them
    // or none and a handful of values, so a key of many levels, or many keys side by side
    // of a value each, ask nothing of a table. Past a few, they go into the tables too.
    struct Children {
        static constexpr std::uint32_t kNone = std::uint32_t(-1);
        std::uint32_t first = kNone;  // the last one made; each names the one before it
        std::uint32_t count = 0;
        bool valuesInTable = false;  // of the key that owns these (none at the top)
    };
    static constexpr std::uint32_t kListed = 8;
    std::size_t FindChild(std::size_t owner, std::string_view name) const;
    void AddChild(std::size_t owner, std::size_t key);
    // The position of a value in its key's values, or NameTable::kNone; with the table's
    // slot when the key's values are in the table.
    std::size_t FindValue(std::size_t key, std::string_view name,
                          std::size_t* slot = nullptr) const;
    // The block a new path of `length` bytes is appended to: the last one while it has
    // room, so that a path costs no allocation of its own and no path made before moves.
    std::string& PathRoom(std::size_t length);

    std::vector<Key> keys_;
    std::vector<Children> children_ = std::vector<Children>(1);  // by owner: 0 the top
    std::vector<std::uint32_t> nextSibling_;                     // by position in `keys_`
    NameTable subkeys_;     // position in `keys_`, for owners of many keys
    NameTable valueIndex_;  // position in the key's `values`
    std::vector<std::shared_ptr<std::string>> pathText_;
    // The key FindKeyAt found last, as it was asked for.
    mutable std::size_t lastFound_ = std::size_t(-1);
    mutable std::string lastFoundAs_;
};

// The store kept in a text file in the layout of a ".reg" export, so a person can read
// and edit it. The file is parsed once and read again only when it has changed. Every
// change re-reads a changed file, applies itself and replaces the file through a
// temporary file, a flush and a rename: both programs share the file, and neither may
// lose the other's values or leave a half-written file behind.
//
// What a person wrote by hand survives a change: comments and blank lines stay where
// they were, and a line that cannot be read is kept as it is (and reported by
// ReadProblem, with its number) while every other value is read and written as usual.
// A change that would make the file larger than it may be read back is refused.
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
    std::string ReadProblem() const override;
    bool Readable() const override;
    void BeginWriteGroup() override;
    bool EndWriteGroup() override;
    // Every key and value as read from the file now.
    const MemorySettingsStore& Values() const;

    // The largest file read (and so the largest written).
    static constexpr std::uintmax_t kMaxFileSize = std::uintmax_t(16) << 20;

    // Where the lines that are not values go when the file is written again, by the
    // position of their key in the store read with them.
    struct Layout {
        std::vector<std::string> preamble;  // before the first key
        // Whether a key (by position) was read from the file: such a key keeps the lines
        // that stood before its header and gets no blank line of its own.
        std::vector<bool> keyFromFile;
        // Before a key's header, and before a value line by the value's folded name; only
        // keys and values that had lines before them are named.
        std::unordered_map<std::size_t, std::vector<std::string>> beforeKey;
        std::unordered_map<std::size_t, std::unordered_map<std::string, std::vector<std::string>>>
            beforeValue;
        // Lines of removed values, written after the key's values.
        std::unordered_map<std::size_t, std::vector<std::string>> keyTail;
        std::vector<std::string> trailing;  // after the last value
        std::vector<std::size_t> badLines;  // numbers (from 1) of the lines not read
    };

private:
    enum class State { Missing, Ok, TooLarge, Unreadable };
    struct Stamp {
        std::uint64_t device = 0, inode = 0, size = 0;
        std::int64_t seconds = 0, nanoseconds = 0;
        bool operator==(const Stamp&) const = default;
    };
    static Stamp StampOf(const struct stat& st);
    // One change, as Set, Delete and CreateKey make it.
    struct Change {
        enum class Kind { CreateKey, Set, Delete } kind;
        std::string key, name;
        RegValue value;
    };
    enum class Applied { Refused, Unchanged, Changed };
    Applied Apply(const Change& change) const;
    bool Make(Change change);
    bool WithinFileLimit(const Change& change) const;
    void ReplayGroup() const;
    // The file is gone: the cache holds only the open group's changes.
    void ForgetFile() const;
    bool Reload() const;
    bool Save() const;
    std::filesystem::path file_;
    mutable MemorySettingsStore cache_;
    mutable Layout layout_;
    mutable State state_ = State::Missing;
    mutable std::optional<Stamp> stamp_;  // of the file the cache holds; none: read again
    // At least the size of the file the cache would write; none: not known.
    mutable std::optional<std::size_t> sizeBound_;
    int groupDepth_ = 0;
    // The changes of the open group, in order: the cache holds them on top of the file,
    // and holds them again after it reads a file that changed meanwhile.
    std::vector<Change> group_;
};

// The application framework's profile functions: values under
// "HKCU\Software\<company>\<application>\<section>".
class Profile {
public:
    Profile(SettingsStore& store, std::string application,
            std::string company = "Local AppWizard-Generated Applications");

    std::string SectionKey(std::string_view section) const;

    int GetProfileInt(std::string_view section, std::string_view entry, int defaultValue) const;
    // The stored number, or none when the entry holds none: for a caller that must tell a
    // value the user left from a default.
    std::optional<int> FindProfileInt(std::string_view section, std::string_view entry) const;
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
