// The registry stand-in: an in-memory tree of keys and typed values, a text file that
// holds it in the layout of a ".reg" export, and the framework's profile functions.
#include "platform/settings/settings_store.h"

#include <fcntl.h>
#include <pwd.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <utility>

#include <sys/file.h>
#include <sys/stat.h>

#include "platform/byte_reader.h"
#include "platform/files.h"
#include "platform/text.h"

namespace plat {

namespace {

// Control characters would break the one-line-per-value file layout, so neither key
// nor value names may hold them (the registry itself forbids NUL in names).
bool HasControlChar(std::string_view s) {
    for (unsigned char c : s)
        if (c < 0x20 || c == 0x7F) return true;
    return false;
}

// The next component of a key path from `at` on; empty components (doubled or trailing
// separators) are skipped as the registry API skips them. False when none is left.
bool NextKeyPart(std::string_view key, std::size_t& at, std::string_view& part) {
    while (at < key.size()) {
        std::size_t end = key.find('\\', at);
        if (end == std::string_view::npos) end = key.size();
        const std::size_t start = at;
        at = end + 1;
        if (end > start) {
            part = key.substr(start, end - start);
            return true;
        }
    }
    return false;
}

// The size of the first block of path text; later blocks double, up to a megabyte.
constexpr std::size_t kFirstPathBlock = 4096;
constexpr std::size_t kLargestPathBlock = std::size_t(1) << 20;

}  // namespace

// ---------------------------------------------------------------------------------
// Values

RegValue RegValue::FromString(std::string_view text) {
    RegValue v;
    v.type = RegType::String;
    v.data.assign(text.begin(), text.end());
    v.data.push_back(0);
    return v;
}

RegValue RegValue::FromDword(std::uint32_t value) {
    RegValue v;
    v.type = RegType::Dword;
    v.data = {std::uint8_t(value), std::uint8_t(value >> 8), std::uint8_t(value >> 16),
              std::uint8_t(value >> 24)};
    return v;
}

RegValue RegValue::FromBinary(const void* bytes, std::size_t size) {
    RegValue v;
    v.type = RegType::Binary;
    const auto* p = static_cast<const std::uint8_t*>(bytes);
    if (size) v.data.assign(p, p + size);
    return v;
}

bool ReadRawValue(const SettingsStore& store, std::string_view key, std::string_view name,
                  void* member, std::size_t size) {
    std::optional<RegValue> value = store.Get(key, name);
    if (!value) return false;
    const std::vector<std::uint8_t>& data = value->data;
    // A string stored without its terminator would leave the member unterminated; it
    // gets one, and when there is no room for it the value counts as too large.
    bool addNul = value->type == RegType::String && (data.empty() || data.back() != 0);
    std::size_t needed = data.size() + (addNul ? 1 : 0);
    if (needed > size) return false;
    if (!data.empty()) std::memcpy(member, data.data(), data.size());
    if (addNul) static_cast<std::uint8_t*>(member)[data.size()] = 0;
    return true;
}

std::optional<std::string> ReadStringValue(const SettingsStore& store, std::string_view key,
                                           std::string_view name) {
    std::optional<RegValue> value = store.Get(key, name);
    if (!value) return std::nullopt;
    std::string text(value->data.begin(), value->data.end());
    std::size_t nul = text.find('\0');
    if (nul != std::string::npos) text.resize(nul);
    return text;
}

// ---------------------------------------------------------------------------------
// In memory

// An FNV-1a hash of the folded name with its owner, the bits spread by SplitMix64's
// finish: the table's low bits then depend on every byte and on every bit of the owner,
// so that the levels of a deep key (one name, many owners) do not crowd together.
std::uint32_t MemorySettingsStore::NameTable::Hash(std::size_t owner, std::string_view name) {
    std::uint64_t h = 0xCBF29CE484222325ull;
    for (const char c : name) {
        h ^= std::uint8_t(AsciiLower(c));
        h *= 0x100000001B3ull;
    }
    h ^= std::uint64_t(owner) * 0x9E3779B97F4A7C15ull;
    h ^= h >> 30;
    h *= 0xBF58476D1CE4E5B9ull;
    h ^= h >> 27;
    h *= 0x94D049BB133111EBull;
    h ^= h >> 31;
    return std::uint32_t(h);
}

template <class NameAt>
std::size_t MemorySettingsStore::NameTable::Find(std::size_t owner, std::string_view name,
                                                 NameAt nameAt) const {
    if (slots_.empty()) return kNone;
    const std::uint32_t hash = Hash(owner, name);
    const std::size_t mask = slots_.size() - 1;
    for (std::size_t at = hash & mask;; at = (at + 1) & mask) {
        const Slot& slot = slots_[at];
        if (slot.item == kFree) return kNone;
        if (slot.hash == hash && slot.owner == owner && EqualNoCase(nameAt(slot.item), name))
            return at;
    }
}

void MemorySettingsStore::NameTable::Insert(std::size_t owner, std::string_view name,
                                            std::size_t item) {
    if (2 * (used_ + 1) > slots_.size()) {
        std::vector<Slot> old = std::move(slots_);
        slots_.assign(std::max<std::size_t>(64, 2 * old.size()), Slot{});
        const std::size_t mask = slots_.size() - 1;
        for (const Slot& slot : old) {
            if (slot.item == kFree) continue;
            std::size_t at = slot.hash & mask;
            while (slots_[at].item != kFree) at = (at + 1) & mask;
            slots_[at] = slot;
        }
    }
    const std::uint32_t hash = Hash(owner, name);
    const std::size_t mask = slots_.size() - 1;
    std::size_t at = hash & mask;
    while (slots_[at].item != kFree) at = (at + 1) & mask;
    slots_[at] = Slot{hash, std::uint32_t(owner), std::uint32_t(item)};
    ++used_;
}

// Frees a slot and moves back the slots after it that it kept from their home, so that
// every name stays reachable without marks left behind.
void MemorySettingsStore::NameTable::Erase(std::size_t slot) {
    const std::size_t mask = slots_.size() - 1;
    std::size_t hole = slot;
    for (std::size_t at = (hole + 1) & mask; slots_[at].item != kFree; at = (at + 1) & mask) {
        const std::size_t home = slots_[at].hash & mask;
        // The slot may fill the hole when its home does not lie between the hole and it.
        if (((at - home) & mask) >= ((at - hole) & mask)) {
            slots_[hole] = slots_[at];
            hole = at;
        }
    }
    slots_[hole] = Slot{};
    --used_;
}

void MemorySettingsStore::Clear() {
    keys_.clear();
    children_.assign(1, Children{});
    nextSibling_.clear();
    subkeys_.Clear();
    valueIndex_.Clear();
    pathText_.clear();
    lastFound_ = std::size_t(-1);
    lastFoundAs_.clear();
}

std::string_view MemorySettingsStore::KeyName(std::size_t key) const {
    const std::string_view path = keys_[key].path;
    const std::size_t cut = path.rfind('\\');
    return cut == std::string_view::npos ? path : path.substr(cut + 1);
}

std::size_t MemorySettingsStore::FindChild(std::size_t owner, std::string_view name) const {
    const Children& children = children_[owner];
    if (children.count > kListed) {
        const std::size_t slot =
            subkeys_.Find(owner, name, [this](std::size_t k) { return KeyName(k); });
        return slot == NameTable::kNone ? NameTable::kNone : subkeys_.Item(slot);
    }
    for (std::uint32_t k = children.first; k != Children::kNone; k = nextSibling_[k])
        if (EqualNoCase(KeyName(k), name)) return k;
    return NameTable::kNone;
}

void MemorySettingsStore::AddChild(std::size_t owner, std::size_t key) {
    Children& children = children_[owner];
    nextSibling_[key] = children.first;
    children.first = std::uint32_t(key);
    ++children.count;
    if (children.count == kListed + 1) {
        for (std::uint32_t k = children.first; k != Children::kNone; k = nextSibling_[k])
            subkeys_.Insert(owner, KeyName(k), k);
    } else if (children.count > kListed + 1) {
        subkeys_.Insert(owner, KeyName(key), key);
    }
}

std::size_t MemorySettingsStore::FindValue(std::size_t key, std::string_view name,
                                           std::size_t* slot) const {
    const std::vector<Entry>& values = keys_[key].values;
    if (!children_[key + 1].valuesInTable) {
        for (std::size_t i = 0; i < values.size(); ++i)
            if (EqualNoCase(values[i].name, name)) return i;
        return NameTable::kNone;
    }
    const std::size_t found = valueIndex_.Find(
        key, name, [&values](std::size_t i) -> std::string_view { return values[i].name; });
    if (slot) *slot = found;
    return found == NameTable::kNone ? NameTable::kNone : valueIndex_.Item(found);
}

std::string& MemorySettingsStore::PathRoom(std::size_t length) {
    if (pathText_.empty() || pathText_.back()->capacity() - pathText_.back()->size() < length) {
        const std::size_t last = pathText_.empty() ? 0 : pathText_.back()->capacity();
        auto block = std::make_shared<std::string>();
        block->reserve(std::max(length, std::clamp(2 * last, kFirstPathBlock, kLargestPathBlock)));
        pathText_.push_back(std::move(block));
    }
    return *pathText_.back();
}

std::optional<std::size_t> MemorySettingsStore::FindKeyAt(std::string_view key) const {
    // A file's values come key by key, so the key found last is most often asked again.
    if (lastFound_ < keys_.size() && key == lastFoundAs_) return lastFound_;
    if (HasControlChar(key)) return std::nullopt;
    std::size_t owner = 0;
    std::size_t at = 0;
    std::string_view part;
    while (NextKeyPart(key, at, part)) {
        const std::size_t child = FindChild(owner, part);
        if (child == NameTable::kNone) return std::nullopt;
        owner = child + 1;
    }
    if (owner == 0) return std::nullopt;  // no component at all
    lastFound_ = owner - 1;
    lastFoundAs_ = key;
    return lastFound_;
}

std::optional<std::size_t> MemorySettingsStore::CreateKeyAt(std::string_view key) {
    if (const std::optional<std::size_t> found = FindKeyAt(key)) return found;
    if (HasControlChar(key)) return std::nullopt;
    // The levels that exist keep their stored spelling, so that "HKCU\SOFTWARE\X" below
    // an existing "HKCU\Software" becomes "HKCU\Software\X".
    std::size_t owner = 0;
    std::size_t at = 0, missingFrom = 0;
    std::string_view part;
    bool missing = false;
    while (!missing && (missingFrom = at, NextKeyPart(key, at, part))) {
        const std::size_t child = FindChild(owner, part);
        if (child == NameTable::kNone)
            missing = true;
        else
            owner = child + 1;
    }
    if (!missing) return owner == 0 ? std::nullopt : std::optional<std::size_t>(owner - 1);
    // The missing levels are made at once, each one's path a prefix of one text: the
    // stored spelling of the levels above, then the caller's of the rest.
    const std::string_view above = owner == 0 ? std::string_view() : keys_[owner - 1].path;
    std::size_t levels = 0, length = above.size();
    for (at = missingFrom; NextKeyPart(key, at, part); ++levels)
        length += part.size() + (length == 0 ? 0 : 1);
    // Positions are kept in 32 bits; a store of four billion keys is no settings file.
    if (keys_.size() + levels >= Children::kNone) return std::nullopt;
    std::string& block = PathRoom(length);
    const std::size_t start = block.size();
    block.append(above);  // within the block's room: no path made before it moves
    const auto grow = [levels](auto& v) {
        if (v.capacity() - v.size() < levels)
            v.reserve(std::max(v.size() + levels, 2 * v.capacity()));
    };
    grow(keys_);
    grow(children_);
    grow(nextSibling_);
    for (at = missingFrom; NextKeyPart(key, at, part);) {
        if (block.size() > start) block += '\\';
        block.append(part);
        const std::size_t made = keys_.size();
        keys_.push_back(
            Key{std::string_view(block).substr(start, block.size() - start), {}, false});
        children_.emplace_back();
        nextSibling_.push_back(Children::kNone);
        if (owner != 0) keys_[owner - 1].hasSubkeys = true;
        AddChild(owner, made);
        owner = made + 1;
    }
    return owner - 1;
}

bool MemorySettingsStore::KeyExists(std::string_view key) const {
    return FindKeyAt(key).has_value();
}

bool MemorySettingsStore::CreateKey(std::string_view key) {
    return CreateKeyAt(key).has_value();
}

std::optional<RegValue> MemorySettingsStore::Get(std::string_view key,
                                                 std::string_view name) const {
    const std::optional<std::size_t> k = FindKeyAt(key);
    if (!k) return std::nullopt;
    const std::size_t at = FindValue(*k, name);
    if (at == NameTable::kNone) return std::nullopt;
    return keys_[*k].values[at].value;
}

bool MemorySettingsStore::Set(std::string_view key, std::string_view name, const RegValue& value) {
    return Set(key, name, RegValue(value));
}

bool MemorySettingsStore::Set(std::string_view key, std::string_view name, RegValue&& value) {
    if (HasControlChar(name)) return false;
    const std::optional<std::size_t> k = CreateKeyAt(key);
    return k && SetAt(*k, name, std::move(value));
}

bool MemorySettingsStore::SetAt(std::size_t key, std::string_view name, RegValue&& value) {
    if (key >= keys_.size() || HasControlChar(name)) return false;
    std::vector<Entry>& values = keys_[key].values;
    if (const std::size_t at = FindValue(key, name); at != NameTable::kNone) {
        values[at].value = std::move(value);  // an existing value keeps its spelling
        return true;
    }
    if (values.size() >= Children::kNone - 1) return false;  // positions are 32 bits
    values.push_back(Entry{std::string(name), std::move(value)});
    bool& inTable = children_[key + 1].valuesInTable;
    if (inTable) {
        valueIndex_.Insert(key, values.back().name, values.size() - 1);
    } else if (values.size() > kListed) {
        inTable = true;
        for (std::size_t i = 0; i < values.size(); ++i) valueIndex_.Insert(key, values[i].name, i);
    }
    return true;
}

void MemorySettingsStore::Reserve(std::string_view key, std::size_t more) {
    if (const std::optional<std::size_t> k = FindKeyAt(key)) ReserveAt(*k, more);
}

// Grows by at least half again, so that a key named again and again (a header repeated
// before each of its values) is not copied whole at every naming.
void MemorySettingsStore::ReserveAt(std::size_t key, std::size_t more) {
    if (key >= keys_.size()) return;
    std::vector<Entry>& values = keys_[key].values;
    const std::size_t wanted = values.size() + more;
    if (wanted <= values.capacity()) return;
    values.reserve(std::max(wanted, values.capacity() + values.capacity() / 2));
}

// Like deleting a registry value: true only when the value was there.
bool MemorySettingsStore::Delete(std::string_view key, std::string_view name) {
    const std::optional<std::size_t> k = FindKeyAt(key);
    if (!k) return false;
    std::vector<Entry>& values = keys_[*k].values;
    std::size_t slot = NameTable::kNone;
    const std::size_t at = FindValue(*k, name, &slot);
    if (at == NameTable::kNone) return false;
    if (children_[*k + 1].valuesInTable) {
        valueIndex_.Erase(slot);
        // The values after it move up one place, and their positions with them.
        const auto nameAt = [&values](std::size_t i) -> std::string_view { return values[i].name; };
        for (std::size_t i = at + 1; i < values.size(); ++i)
            valueIndex_.SetItem(valueIndex_.Find(*k, values[i].name, nameAt), i - 1);
    }
    values.erase(values.begin() + std::ptrdiff_t(at));
    return true;
}

// ---------------------------------------------------------------------------------
// The text file
//
//   ; comment
//   [HKCU\SOFTWARE\RAVOK]
//   "showdem"=hex:01,00,00,00
//   "count"=dword:0000000b
//   "dempath"="/home/me/dem/"        (REG_SZ with exactly one NUL, at the end)
//   "odd"=hex(1):61,62                (any other type, or a string that the quoted
//                                      form cannot carry byte for byte)
//   @="..."                           (the key's unnamed value)

namespace {

// The first line of a registry export, which a file of ours begins with too, and our
// own line below it.
constexpr std::string_view kRegistryExportHeader = "Windows Registry Editor Version 5.00";
constexpr char kHeader[] = "; msts-route-tools settings, in the layout of a registry export";
constexpr std::uintmax_t kMaxFileSize = FileSettingsStore::kMaxFileSize;  // far beyond any real one
using Layout = FileSettingsStore::Layout;

bool IsValidUtf8(const std::vector<std::uint8_t>& d, std::size_t end) {
    const std::string_view text(reinterpret_cast<const char*>(d.data()), end);
    for (std::size_t i = 0; i < end;) {
        char32_t cp;
        bool valid;
        i += DecodeUtf8(text, i, cp, valid);
        if (!valid) return false;
    }
    return true;
}

// The quoted form holds text with exactly one NUL, at the end, and nothing that a
// line-based text file or an editor would change.
bool FitsQuotedForm(const RegValue& v) {
    if (v.type != RegType::String || v.data.empty() || v.data.back() != 0) return false;
    std::size_t end = v.data.size() - 1;
    for (std::size_t i = 0; i < end; ++i)
        if (v.data[i] < 0x20 || v.data[i] == 0x7F) return false;
    return IsValidUtf8(v.data, end);
}

void AppendQuoted(std::string& out, std::string_view text) {
    out += '"';
    for (char c : text) {
        if (c == '\\' || c == '"') out += '\\';
        out += c;
    }
    out += '"';
}

void AppendHexByte(std::string& out, std::uint8_t b) {
    static const char kDigits[] = "0123456789abcdef";
    out += kDigits[b >> 4];
    out += kDigits[b & 15];
}

void AppendValue(std::string& out, const RegValue& v) {
    if (FitsQuotedForm(v)) {
        AppendQuoted(
            out, std::string_view(reinterpret_cast<const char*>(v.data.data()), v.data.size() - 1));
        return;
    }
    if (v.type == RegType::Dword && v.data.size() == 4) {
        const std::uint32_t x = *ReadU32At(v.data, 0);
        out += "dword:";
        for (int shift = 24; shift >= 0; shift -= 8) AppendHexByte(out, std::uint8_t(x >> shift));
        return;
    }
    if (v.type == RegType::Binary) {
        out += "hex:";
    } else {
        char buf[24];
        std::snprintf(buf, sizeof buf, "hex(%x):", unsigned(v.type));
        out += buf;
    }
    for (std::size_t i = 0; i < v.data.size(); ++i) {
        if (i) out += ',';
        AppendHexByte(out, v.data[i]);
    }
}

void AppendLines(std::string& out, const std::vector<std::string>& lines) {
    for (const std::string& line : lines) {
        out += line;
        out += '\n';
    }
}

template <class Map, class Name>
const typename Map::mapped_type* Notes(const Map& map, const Name& key) {
    const auto it = map.find(key);
    return it == map.end() ? nullptr : &it->second;
}

// The file's text: the lines that are not values where they stood, each key under its
// header and each value on its line. A key of its own gets a blank line before it.
// Written in one pass over the keys, each header from the key's stored path.
std::string Serialize(const MemorySettingsStore& store, const Layout& layout) {
    std::string out;
    if (layout.preamble.empty() && layout.keyFromFile.empty())
        out += std::string(kRegistryExportHeader) + "\n\n" + kHeader + '\n';
    else
        AppendLines(out, layout.preamble);
    const std::vector<MemorySettingsStore::Key>& keys = store.Keys();
    for (std::size_t at = 0; at < keys.size(); ++at) {
        const MemorySettingsStore::Key& key = keys[at];
        const std::vector<std::string>* before = Notes(layout.beforeKey, at);
        const std::vector<std::string>* tail = Notes(layout.keyTail, at);
        if (before) AppendLines(out, *before);
        // A key with no values of its own but keys below it needs no header: reading a
        // key below creates it too. Lines kept in the key need its header, values or not.
        if (key.values.empty() && !tail && key.hasSubkeys) continue;
        const bool fromFile = at < layout.keyFromFile.size() && layout.keyFromFile[at];
        if (!fromFile) out += '\n';
        out += '[';
        out += key.path;
        out += "]\n";
        const auto* valueNotes = Notes(layout.beforeValue, at);
        for (const MemorySettingsStore::Entry& e : key.values) {
            if (valueNotes)
                if (const auto* lines = Notes(*valueNotes, AsciiLowered(e.name)))
                    AppendLines(out, *lines);
            if (e.name.empty())
                out += '@';
            else
                AppendQuoted(out, e.name);
            out += '=';
            AppendValue(out, e.value);
            out += '\n';
        }
        if (tail) AppendLines(out, *tail);
    }
    AppendLines(out, layout.trailing);
    return out;
}

int HexDigit(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    c = AsciiLower(c);
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    return -1;
}

// A quoted string at the start of `s`; on success `s` is left after the closing quote.
bool ParseQuoted(std::string_view& s, std::string& text) {
    if (s.empty() || s[0] != '"') return false;
    text.clear();
    for (std::size_t i = 1; i < s.size(); ++i) {
        char c = s[i];
        if (c == '"') {
            s.remove_prefix(i + 1);
            return true;
        }
        if (c == '\\') {
            if (++i == s.size() || (s[i] != '\\' && s[i] != '"')) return false;
            c = s[i];
        }
        text += c;
    }
    return false;
}

bool ParseHexList(std::string_view s, std::vector<std::uint8_t>& out) {
    out.clear();
    if (s.empty()) return true;
    for (std::size_t i = 0;; i += 3) {
        if (i + 2 > s.size()) return false;
        int hi = HexDigit(s[i]), lo = HexDigit(s[i + 1]);
        if (hi < 0 || lo < 0) return false;
        out.push_back(std::uint8_t(hi * 16 + lo));
        if (i + 2 == s.size()) return true;
        if (s[i + 2] != ',') return false;
    }
}

// The type prefixes are read without regard to case, as hand edits may spell them.
bool HasPrefix(std::string_view s, std::string_view prefix) {
    return s.size() >= prefix.size() && EqualNoCase(s.substr(0, prefix.size()), prefix);
}

bool ParseValue(std::string_view s, RegValue& v) {
    if (!s.empty() && s[0] == '"') {
        std::string text;
        if (!ParseQuoted(s, text) || !s.empty()) return false;
        v = RegValue::FromString(text);
        return true;
    }
    if (HasPrefix(s, "dword:")) {
        s.remove_prefix(6);
        if (s.size() != 8) return false;
        std::uint32_t x = 0;
        for (char c : s) {
            int d = HexDigit(c);
            if (d < 0) return false;
            x = x * 16 + std::uint32_t(d);
        }
        v = RegValue::FromDword(x);
        return true;
    }
    if (HasPrefix(s, "hex:")) {
        v.type = RegType::Binary;
        return ParseHexList(s.substr(4), v.data);
    }
    if (HasPrefix(s, "hex(")) {
        std::size_t close = s.find("):");
        if (close == std::string_view::npos || close == 4 || close > 12) return false;
        std::uint32_t type = 0;
        for (char c : s.substr(4, close - 4)) {
            int d = HexDigit(c);
            if (d < 0) return false;
            type = type * 16 + std::uint32_t(d);
        }
        v.type = static_cast<RegType>(type);
        return ParseHexList(s.substr(close + 2), v.data);
    }
    return false;
}

// Reads every line it can into `store`. A line it cannot read is kept in `layout` as it
// stands, with its number, so that it is written back unchanged and in its key; so are
// comments and blank lines. Value lines under a key header that cannot be read are kept
// too: they cannot be told which key they belong to.
void Parse(std::string_view text, MemorySettingsStore& store, Layout& layout) {
    store.Clear();
    layout = Layout();
    struct Pending {
        std::string text;
        bool ofSection;  // not read, so it stays with the key it stood in
    };
    std::vector<Pending> pending;  // lines waiting for the next key or value
    bool keySeen = false;
    std::optional<std::size_t> currentKey;  // none while no usable key header is in force
    std::size_t lastKey = 0;                // of the last key header read
    std::size_t number = 0;
    const auto append = [](std::vector<std::string>& to, auto from, auto end) {
        for (; from != end; ++from) to.push_back(std::move(from->text));
    };
    // At a key header or the end: the lines up to the last one not read stay with the
    // key they stood in; the comments and blanks after them go with what follows.
    // `next` names where the rest goes; it is asked only when there is a rest, so that a
    // key with nothing before it gets no note.
    const auto flush = [&](auto next) {
        auto split = pending.begin();
        for (auto it = pending.begin(); it != pending.end(); ++it)
            if (it->ofSection) split = it + 1;
        if (split != pending.begin())
            append(keySeen ? layout.keyTail[lastKey] : layout.preamble, pending.begin(), split);
        if (split != pending.end()) append(next(), split, pending.end());
        pending.clear();
    };
    bool underBrokenHeader = false;
    while (!text.empty()) {
        const std::size_t nl = text.find('\n');
        std::string_view line = text.substr(0, nl);
        text.remove_prefix(nl == std::string_view::npos ? text.size() : nl + 1);
        ++number;
        std::string_view raw = line;
        if (!raw.empty() && raw.back() == '\r') raw.remove_suffix(1);
        // Blanks around a line, a CR from Windows line ends and a UTF-8 byte-order
        // mark are what hand editing adds; none of them is part of a value.
        if (line.substr(0, 3) == "\xEF\xBB\xBF") line.remove_prefix(3);
        while (!line.empty() && (line.back() == '\r' || line.back() == ' ' || line.back() == '\t'))
            line.remove_suffix(1);
        while (!line.empty() && (line.front() == ' ' || line.front() == '\t'))
            line.remove_prefix(1);
        const auto keep = [&](bool bad) {
            pending.push_back(Pending{std::string(raw), bad || underBrokenHeader});
            if (bad) layout.badLines.push_back(number);
        };
        // A registry export's first line says which program wrote it; it is kept as written.
        if (line.empty() || line[0] == ';' || line[0] == '#' ||
            (number == 1 && line == kRegistryExportHeader)) {
            keep(false);
            continue;
        }
        if (line[0] == '[') {
            const std::string_view path =
                line.size() < 2 ? std::string_view() : line.substr(1, line.size() - 2);
            const std::optional<std::size_t> key =
                line.back() != ']' || path.empty() ? std::nullopt : store.CreateKeyAt(path);
            if (!key) {
                keep(true);
                currentKey.reset();
                underBrokenHeader = true;  // and before any key read, still in the preamble
                continue;
            }
            underBrokenHeader = false;
            if (layout.keyFromFile.size() <= *key) layout.keyFromFile.resize(*key + 1);
            layout.keyFromFile[*key] = true;
            const std::size_t at = *key;
            flush([&]() -> std::vector<std::string>& {
                return keySeen ? layout.beforeKey[at] : layout.preamble;
            });
            lastKey = *key;
            currentKey = key;
            keySeen = true;
            continue;
        }
        if (!currentKey) {
            keep(!keySeen && !underBrokenHeader);  // under a broken header: reported with it
            continue;
        }
        std::string name;
        RegValue value;
        std::string_view rest = line;
        bool read = rest[0] == '@' ? (rest.remove_prefix(1), true) : ParseQuoted(rest, name);
        read = read && !rest.empty() && rest[0] == '=';
        if (read) rest.remove_prefix(1);
        if (!read || !ParseValue(rest, value) ||
            !store.SetAt(*currentKey, name, std::move(value))) {
            keep(true);
            continue;
        }
        // Most values have nothing above them: no note is made for those.
        if (!pending.empty()) {
            std::vector<std::string>& before = layout.beforeValue[*currentKey][AsciiLowered(name)];
            append(before, pending.begin(), pending.end());
            pending.clear();
        }
    }
    flush(
        [&]() -> std::vector<std::string>& { return keySeen ? layout.trailing : layout.preamble; });
}

// Holds an exclusive lock on "<file>.lock" for one reload-change-write cycle, so two
// programs changing settings at the same moment cannot drop each other's change. When
// the lock file cannot be made the cycle runs unlocked; the write reports any failure.
class FileLock {
public:
    explicit FileLock(const std::filesystem::path& file) {
        std::error_code ec;
        std::filesystem::create_directories(file.parent_path(), ec);
        std::string lockPath = file.string() + ".lock";
        fd_ = ::open(lockPath.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
        if (fd_ >= 0) {
            while (::flock(fd_, LOCK_EX) != 0 && errno == EINTR) {
            }
        }
    }
    ~FileLock() {
        if (fd_ >= 0) ::close(fd_);
    }
    FileLock(const FileLock&) = delete;
    FileLock& operator=(const FileLock&) = delete;

private:
    int fd_ = -1;
};

}  // namespace

FileSettingsStore::FileSettingsStore(std::filesystem::path file) : file_(std::move(file)) {}

std::filesystem::path FileSettingsStore::DefaultPath() {
    if (const char* env = std::getenv("MSTS_TOOLS_REGISTRY"); env && *env) return env;
    std::filesystem::path config;
    // A relative XDG_CONFIG_HOME is invalid by the XDG rules and is ignored.
    if (const char* xdg = std::getenv("XDG_CONFIG_HOME"); xdg && *xdg == '/') {
        config = xdg;
    } else {
        const char* home = std::getenv("HOME");
        if (!home || !*home) {
            const passwd* pw = ::getpwuid(::getuid());
            home = pw ? pw->pw_dir : nullptr;
        }
        config = std::filesystem::path(home ? home : ".") / ".config";
    }
    return config / "msts-route-tools" / "registry.reg";
}

namespace {

std::string LineList(const std::vector<std::size_t>& lines) {
    constexpr std::size_t kNamed = 5;
    std::string text;
    const std::size_t named = std::min(lines.size(), kNamed);
    for (std::size_t i = 0; i < named; ++i) {
        if (i > 0) text += (i + 1 == named && lines.size() <= kNamed) ? " and " : ", ";
        text += std::to_string(lines[i]);
    }
    if (lines.size() > kNamed) text += " and " + std::to_string(lines.size() - kNamed) + " more";
    return text;
}

}  // namespace

// The file as far as telling a change goes: which file, its size and when it was written
// (to the nanosecond). Both programs replace the file by a rename, so a change of theirs
// makes a new file.
FileSettingsStore::Stamp FileSettingsStore::StampOf(const struct stat& st) {
    return Stamp{std::uint64_t(st.st_dev), std::uint64_t(st.st_ino), std::uint64_t(st.st_size),
                 std::int64_t(st.st_mtim.tv_sec), std::int64_t(st.st_mtim.tv_nsec)};
}

void FileSettingsStore::ForgetFile() const {
    sizeBound_.reset();
    cache_.Clear();
    layout_ = Layout();
    ReplayGroup();
    state_ = State::Missing;
    stamp_.reset();
}

// Reads the file into the cache unless the cache already holds it unchanged. A missing
// file is an empty store; a file that cannot be read answers false and leaves the cache
// as it was. A file whose lines cannot all be read is read as far as it can be.
bool FileSettingsStore::Reload() const {
    struct stat st {};
    if (::stat(file_.c_str(), &st) != 0) {
        if (errno != ENOENT && errno != ENOTDIR) {
            state_ = State::Unreadable;
            stamp_.reset();
            return false;
        }
        if (state_ != State::Missing || stamp_) ForgetFile();
        return true;
    }
    const Stamp now = StampOf(st);
    if (stamp_ && *stamp_ == now) return state_ == State::Ok;
    // Taken before the read: a change while it reads leaves a stamp that no longer
    // matches, so the next access reads again.
    FileBytes file = ReadWholeFile(file_, kMaxFileSize);
    if (file.status == ReadStatus::Missing) {
        ForgetFile();
        return true;
    }
    if (file.status != ReadStatus::Ok) {
        state_ = file.status == ReadStatus::TooLarge ? State::TooLarge : State::Unreadable;
        stamp_.reset();
        return false;
    }
    MemorySettingsStore parsed;
    Layout layout;
    Parse(std::string_view(reinterpret_cast<const char*>(file.bytes.data()), file.bytes.size()),
          parsed, layout);
    cache_ = std::move(parsed);
    sizeBound_.reset();
    layout_ = std::move(layout);
    ReplayGroup();
    state_ = State::Ok;
    stamp_ = now;
    return true;
}

// The open group's changes on top of a file just read.
void FileSettingsStore::ReplayGroup() const {
    for (const Change& change : group_) Apply(change);
}

// Writes the cache. Refused, the file left as it was, when the text would be larger than
// the reader takes: a file that cannot be read back would lose every value in it.
bool FileSettingsStore::Save() const {
    const std::string text = Serialize(cache_, layout_);
    bool saved = text.size() <= kMaxFileSize;
    if (saved) {
        std::error_code ec;
        std::filesystem::create_directories(file_.parent_path(), ec);
        // The store names programs the editor runs (the converter's path), so no other
        // user may change it: a new file is readable and writable by its owner only.
        saved = WriteFileAtomic(file_, text.data(), text.size(), 0600);
    }
    // The cache now holds what was written, or a change that was not: either way the
    // file is what the next access must go by.
    stamp_.reset();
    sizeBound_.reset();
    if (saved) {
        sizeBound_ = text.size();
        struct stat st {};
        if (::stat(file_.c_str(), &st) == 0) stamp_ = StampOf(st);
        state_ = State::Ok;
    } else {
        // Not the file's state: it only makes the next access read the file (or its
        // absence) again, dropping the change that was not written.
        state_ = State::Unreadable;
    }
    return saved;
}

bool FileSettingsStore::KeyExists(std::string_view key) const {
    Reload();
    return cache_.KeyExists(key);
}

std::optional<RegValue> FileSettingsStore::Get(std::string_view key, std::string_view name) const {
    Reload();
    return cache_.Get(key, name);
}

std::string FileSettingsStore::ReadProblem() const {
    Reload();
    const std::string file = file_.string();
    switch (state_) {
    case State::TooLarge:
        return "The settings file " + file + " is larger than " +
               std::to_string(kMaxFileSize >> 20) +
               " MB and cannot be read: no settings are read from it or saved to it until it "
               "is repaired or removed.";
    case State::Unreadable:
        return "The settings file " + file +
               " cannot be read: no settings are read from it or saved to it.";
    case State::Missing:
        return {};
    case State::Ok:
        break;
    }
    if (layout_.badLines.empty()) return {};
    const bool one = layout_.badLines.size() == 1;
    return "The settings file " + file + (one ? " has a line" : " has lines") +
           " that cannot be read (" + (one ? "line " : "lines ") + LineList(layout_.badLines) +
           "). " + (one ? "It is" : "They are") +
           " kept as written; every other setting was read and is saved as usual.";
}

bool FileSettingsStore::Readable() const {
    return Reload();
}

const MemorySettingsStore& FileSettingsStore::Values() const {
    Reload();
    return cache_;
}

// Applies one change to the cache (and the layout's notes).
FileSettingsStore::Applied FileSettingsStore::Apply(const Change& change) const {
    switch (change.kind) {
    case Change::Kind::CreateKey:
        if (cache_.KeyExists(change.key)) return Applied::Unchanged;
        return cache_.CreateKey(change.key) ? Applied::Changed : Applied::Refused;
    case Change::Kind::Set:
        return cache_.Set(change.key, change.name, change.value) ? Applied::Changed
                                                                 : Applied::Refused;
    case Change::Kind::Delete: {
        if (!cache_.Delete(change.key, change.name)) return Applied::Refused;
        // What stood above the value (a comment, a line not read) stays in the key.
        const std::optional<std::size_t> key = cache_.FindKeyAt(change.key);
        const auto notes = key ? layout_.beforeValue.find(*key) : layout_.beforeValue.end();
        if (notes != layout_.beforeValue.end()) {
            const auto it = notes->second.find(AsciiLowered(change.name));
            if (it != notes->second.end()) {
                auto& tail = layout_.keyTail[*key];
                tail.insert(tail.end(), it->second.begin(), it->second.end());
                notes->second.erase(it);
            }
        }
        return Applied::Changed;
    }
    }
    return Applied::Refused;
}

// Whether the cache, with `change` applied, still writes a file the reader takes. The
// file is written out to know only when a bound on its size says it might not: a group of
// many changes on a large file then costs the file's size once, not once a change.
bool FileSettingsStore::WithinFileLimit(const Change& change) const {
    // A change adds at most its key's header and one value line: a name with every
    // character escaped, the data as hex with its type.
    const std::size_t grows =
        change.key.size() + 4 + 2 * change.name.size() + 24 + 3 * change.value.data.size();
    if (!sizeBound_ || *sizeBound_ + grows > kMaxFileSize)
        sizeBound_ = Serialize(cache_, layout_).size();
    else
        *sizeBound_ += grows;
    return *sizeBound_ <= kMaxFileSize;
}

// Every change: lock, re-read a changed file (so another program's values survive),
// apply, replace the file. A file that could not be read is never overwritten: the
// change is refused. Inside a group the change is only applied and kept; the group's
// end does the rest for all of them.
bool FileSettingsStore::Make(Change change) {
    if (groupDepth_ > 0) {
        if (!Reload()) return false;
        const Applied applied = Apply(change);
        if (applied != Applied::Changed) return applied == Applied::Unchanged;
        if (change.kind == Change::Kind::Set && !WithinFileLimit(change)) {
            // Refused as a write of its own would be: the file read again, with the
            // group's other changes on top.
            state_ = State::Unreadable;
            stamp_.reset();
            Reload();
            return false;
        }
        if (change.kind == Change::Kind::CreateKey && sizeBound_)
            *sizeBound_ += change.key.size() + 4;
        group_.push_back(std::move(change));
        return true;
    }
    FileLock lock(file_);
    if (!Reload()) return false;
    const Applied applied = Apply(change);
    if (applied != Applied::Changed) return applied == Applied::Unchanged;
    return Save();
}

bool FileSettingsStore::CreateKey(std::string_view key) {
    return Make({Change::Kind::CreateKey, std::string(key), {}, {}});
}

bool FileSettingsStore::Set(std::string_view key, std::string_view name, const RegValue& value) {
    return Make({Change::Kind::Set, std::string(key), std::string(name), value});
}

bool FileSettingsStore::Delete(std::string_view key, std::string_view name) {
    return Make({Change::Kind::Delete, std::string(key), std::string(name), {}});
}

void FileSettingsStore::BeginWriteGroup() {
    ++groupDepth_;
}

// The outermost end writes the group's changes in one replacement of the file, on top of
// the file as it is now (another program may have written it meanwhile).
bool FileSettingsStore::EndWriteGroup() {
    if (groupDepth_ == 0 || --groupDepth_ > 0) return true;
    if (group_.empty()) return true;
    FileLock lock(file_);
    const bool read = Reload();
    group_.clear();
    return read && Save();
}

// ---------------------------------------------------------------------------------
// Profile functions

Profile::Profile(SettingsStore& store, std::string application, std::string company)
    : store_(store), root_("HKCU\\Software\\" + company + "\\" + application) {}

std::string Profile::SectionKey(std::string_view section) const {
    return root_ + "\\" + std::string(section);
}

// As the framework does: only a 4-byte DWORD is an integer; any other value reads
// as absent.
int Profile::GetProfileInt(std::string_view section, std::string_view entry,
                           int defaultValue) const {
    return FindProfileInt(section, entry).value_or(defaultValue);
}

std::optional<int> Profile::FindProfileInt(std::string_view section, std::string_view entry) const {
    std::optional<RegValue> v = store_.Get(SectionKey(section), entry);
    if (!v || v->type != RegType::Dword || v->data.size() != 4) return std::nullopt;
    const std::uint32_t x = ReadU32At(v->data, 0).value_or(0);
    return static_cast<int>(x);
}

std::string Profile::GetProfileString(std::string_view section, std::string_view entry,
                                      std::string_view defaultValue) const {
    std::optional<RegValue> v = store_.Get(SectionKey(section), entry);
    if (!v || v->type != RegType::String) return std::string(defaultValue);
    std::string text(v->data.begin(), v->data.end());
    std::size_t nul = text.find('\0');
    if (nul != std::string::npos) text.resize(nul);
    return text;
}

std::optional<std::vector<std::uint8_t>> Profile::GetProfileBinary(std::string_view section,
                                                                   std::string_view entry) const {
    std::optional<RegValue> v = store_.Get(SectionKey(section), entry);
    if (!v || v->type != RegType::Binary) return std::nullopt;
    return std::move(v->data);
}

bool Profile::WriteProfileInt(std::string_view section, std::string_view entry, int value) {
    return store_.Set(SectionKey(section), entry,
                      RegValue::FromDword(static_cast<std::uint32_t>(value)));
}

bool Profile::WriteProfileString(std::string_view section, std::string_view entry,
                                 std::string_view value) {
    return store_.Set(SectionKey(section), entry, RegValue::FromString(value));
}

bool Profile::WriteProfileBinary(std::string_view section, std::string_view entry,
                                 const void* bytes, std::size_t size) {
    return store_.Set(SectionKey(section), entry, RegValue::FromBinary(bytes, size));
}

}  // namespace plat
