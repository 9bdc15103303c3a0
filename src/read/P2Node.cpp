/*
 * Holds the bytes of a GAEB 2000 block tree and the lookups over it. TP2Storage keeps the parsed
 * text and a chunked arena whose blocks never move, so the string_views in node names and keys
 * stay valid as long as the root. Store encodes UTF-16 into the tree's encoding, and AppendDecoded
 * turns stored bytes back into UTF-16. TP2Node finds keys and children by ASCII case-insensitive
 * name, adds hand-made children and keys through the storage shared from the root, and frees deep
 * subtrees without recursion. The ASCII comparison helpers used across the readers are defined
 * here as well.
 */
#include "read/P2Node.h"

#include "read/GaebCodepage.h"

#include <cstring>

namespace {

// The arena grows by chunks of this size; a value of more than a quarter of it
// gets a block of its own, so little is left unused at the end of a chunk.
constexpr std::size_t kChunkSize = 64 * 1024;

template <typename TChar>
TChar LowerAscii(TChar c)
{
    // Only A to Z change. Any char16_t unit beyond ASCII, and any byte above 0x7F in a char,
    // compares as it is.
    return (c >= 'A' && c <= 'Z') ? static_cast<TChar>(c + 32) : c;
}

template <typename TView>
bool SameText(TView A, TView B)
{
    if (A.size() != B.size())
        return false;
    for (std::size_t i = 0; i < A.size(); ++i)
        if (LowerAscii(A[i]) != LowerAscii(B[i]))
            return false;
    return true;
}

// The bytes TP2Storage::EncodeUtf8 writes back to UTF-16. Each unit takes
// at least one byte, so Out needs no more room than Bytes has.
void AppendUtf8Exact(std::u16string& Out, std::string_view Bytes)
{
    // Out first grows by one unit per byte and is cut back to the units written at the end. The
    // two bytes C3 A9, for example, yield the single unit 0xE9, so one reserved unit is cut.
    const std::size_t old = Out.size();
    Out.resize(old + Bytes.size());
    char16_t* o = Out.data() + old;
    const auto* p = reinterpret_cast<const unsigned char*>(Bytes.data());
    const auto* const e = p + Bytes.size();
    while (p < e) {
        // The lead byte picks the length, and a sequence that would run past the end falls to the
        // replacement branch. The three bytes ED A0 80, which EncodeUtf8 writes for a lone 0xD800,
        // come back as 0xD800 through the three-byte branch.
        const unsigned c = *p;
        if (c < 0x80) {
            *o++ = static_cast<char16_t>(c);
            ++p;
        } else if (c >= 0xF0 && e - p >= 4) {
            // Four bytes give a surrogate pair. F0 9F 98 80 makes 0x1F600, and 0x1F600 minus
            // 0x10000 is 0xF600, so the units are 0xD83D and 0xDE00.
            const char32_t cp = ((c & 0x07u) << 18 | (p[1] & 0x3Fu) << 12 | (p[2] & 0x3Fu) << 6 | (p[3] & 0x3Fu)) - 0x10000;
            *o++ = static_cast<char16_t>(0xD800 + (cp >> 10));
            *o++ = static_cast<char16_t>(0xDC00 + (cp & 0x3FF));
            p += 4;
        } else if (c >= 0xE0 && e - p >= 3) {
            *o++ = static_cast<char16_t>((c & 0x0Fu) << 12 | (p[1] & 0x3Fu) << 6 | (p[2] & 0x3Fu));
            p += 3;
        } else if (c >= 0xC0 && e - p >= 2) {
            *o++ = static_cast<char16_t>((c & 0x1Fu) << 6 | (p[1] & 0x3Fu));
            p += 2;
        } else {
            // Not written by EncodeUtf8; only a value cut in the middle of a
            // character could hold it.
            *o++ = u'\uFFFD';
            ++p;
        }
    }
    Out.resize(static_cast<std::size_t>(o - Out.data()));
}

} // namespace

TP2Storage::TP2Storage(TP2Encoding AEncoding, std::string AText) : FEncoding(AEncoding), FText(std::move(AText)) {}

char* TP2Storage::Allocate(std::size_t N)
{
    // A request that fits the current chunk is cut from it. A request over 16384 bytes gets its
    // own block and leaves the current chunk's rest in use. A smaller request starts a new 64 KiB
    // chunk, and the old chunk's rest is never handed out.
    if (N > FLeft) {
        if (N > kChunkSize / 4) {
            FChunks.push_back(std::make_unique_for_overwrite<char[]>(N));
            return FChunks.back().get();
        }
        FChunks.push_back(std::make_unique_for_overwrite<char[]>(kChunkSize));
        FFree = FChunks.back().get();
        FLeft = kChunkSize;
    }
    // With no chunk yet and N of zero, this returns a null pointer, which Store only ever pairs
    // with a zero length.
    char* p = FFree;
    FFree += N;
    FLeft -= N;
    return p;
}

std::string_view TP2Storage::Store(std::u16string_view S)
{
    // The tree's encoding decides the bytes, so a value added by hand reads back through
    // AppendDecoded like one parsed from the file.
    const std::string bytes = FEncoding == TP2Encoding::Utf8 ? EncodeUtf8(S) : StringToCp1252(S);
    char* p = Allocate(bytes.size());
    // The copy is skipped for an empty value, where p may be null.
    if (!bytes.empty())
        std::memcpy(p, bytes.data(), bytes.size());
    return {p, bytes.size()};
}

void TP2Storage::AppendDecoded(std::u16string& Out, std::string_view Bytes) const
{
    if (FEncoding == TP2Encoding::Utf8)
        AppendUtf8Exact(Out, Bytes);
    else
        AppendCp1252(Out, Bytes);
}

std::string TP2Storage::EncodeUtf8(std::u16string_view S)
{
    const std::size_t n = S.size();
    // isPair(i) holds only for a high surrogate directly followed by a low one. A high surrogate
    // at the end or before any other unit is a lone unit.
    auto isPair = [&S, n](std::size_t i) {
        return S[i] >= 0xD800 && S[i] <= 0xDBFF && i + 1 < n && S[i + 1] >= 0xDC00 && S[i + 1] <= 0xDFFF;
    };
    // Sized exactly first: the storage keeps the string as long as the tree.
    std::size_t size = 0;
    // Below 0x80 a unit takes one byte and below 0x800 two. A pair takes four bytes for both its
    // units, and any other unit takes three.
    for (std::size_t i = 0; i < n; ++i) {
        if (S[i] < 0x80) {
            size += 1;
        } else if (S[i] < 0x800) {
            size += 2;
        } else if (isPair(i)) {
            size += 4;
            ++i;
        } else {
            size += 3;
        }
    }
    std::string out(size, '\0');
    char* o = out.data();
    for (std::size_t i = 0; i < n; ++i) {
        char32_t cp = S[i];
        if (cp < 0x80) {
            *o++ = static_cast<char>(cp);
        } else if (cp < 0x800) {
            *o++ = static_cast<char>(0xC0 | (cp >> 6));
            *o++ = static_cast<char>(0x80 | (cp & 0x3F));
        } else if (isPair(i)) {
            // For D83D DE00 this gives 0x10000 + (0x3D << 10) + 0x200 = 0x1F600.
            cp = 0x10000 + ((cp - 0xD800) << 10) + (S[i + 1] - 0xDC00);
            ++i;
            *o++ = static_cast<char>(0xF0 | (cp >> 18));
            *o++ = static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
            *o++ = static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
            *o++ = static_cast<char>(0x80 | (cp & 0x3F));
        } else {
            // Any other unit, a lone surrogate too, as three bytes.
            *o++ = static_cast<char>(0xE0 | (cp >> 12));
            *o++ = static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
            *o++ = static_cast<char>(0x80 | (cp & 0x3F));
        }
    }
    return out;
}

bool SameTextAscii(std::u16string_view A, std::u16string_view B)
{
    return SameText(A, B);
}

bool SameTextAscii(std::string_view A, std::string_view B)
{
    return SameText(A, B);
}

bool StartsTextAscii(std::u16string_view S, std::u16string_view Prefix)
{
    // The prefix is compared only when S is at least as long, so substr never clips the compared
    // text.
    return S.size() >= Prefix.size() && SameTextAscii(S.substr(0, Prefix.size()), Prefix);
}

std::size_t FindTextAscii(std::u16string_view S, std::u16string_view Needle)
{
    // Needle is tried at each start in turn. An empty Needle matches at 0.
    if (Needle.size() > S.size())
        return std::u16string_view::npos;
    for (std::size_t i = 0; i + Needle.size() <= S.size(); ++i)
        if (SameTextAscii(S.substr(i, Needle.size()), Needle))
            return i;
    return std::u16string_view::npos;
}

TP2Node::TP2Node(std::unique_ptr<TP2Storage> AStorage) : FOwnStorage(std::move(AStorage))
{
    // A null storage is replaced by an empty UTF-8 one, so AddChild and AddKey always have an
    // arena to store into.
    if (!FOwnStorage)
        FOwnStorage = std::make_unique<TP2Storage>(TP2Encoding::Utf8);
    FStorage = FOwnStorage.get();
}

TP2Node::~TP2Node()
{
    // The children move into a work list. Each popped node hands its own children to the list
    // before it is destroyed, so every ~TP2Node runs on a node without children and the stack
    // depth stays flat however deep the tree is.
    std::vector<std::unique_ptr<TP2Node>> pending = std::move(Children);
    while (!pending.empty()) {
        std::unique_ptr<TP2Node> node = std::move(pending.back());
        pending.pop_back();
        for (auto& child : node->Children)
            pending.push_back(std::move(child));
        node->Children.clear();
    } // node is freed here with no children left
}

std::u16string TP2Node::Decode(std::string_view Stored) const
{
    std::u16string out;
    FStorage->AppendDecoded(out, Stored);
    return out;
}

std::string_view TP2Node::ValBytes(std::string_view K) const
{
    // The first match wins among duplicate keys. An absent key and an empty value both give an
    // empty view, and Has tells them apart.
    for (const auto& [key, value] : Keys)
        if (SameTextAscii(key, K))
            return value;
    return {};
}

bool TP2Node::Has(std::string_view K) const
{
    for (const auto& kv : Keys)
        if (SameTextAscii(kv.first, K))
            return true;
    return false;
}

const TP2Node* TP2Node::Child(std::string_view N) const
{
    for (const auto& c : Children)
        if (SameTextAscii(c->Name, N))
            return c.get();
    return nullptr;
}

TP2Node* TP2Node::AddChild(std::u16string_view N)
{
    // The name is stored in the shared arena before the child is built, and arena bytes never
    // move, so the view stays valid as the tree grows.
    Children.push_back(std::make_unique<TP2Node>(FStorage->Store(N), this));
    return Children.back().get();
}

void TP2Node::AddKey(std::u16string_view K, std::u16string_view V)
{
    // Key and value are stored one after the other. The key's view survives the second allocation
    // because handed-out bytes never move.
    const std::string_view key = FStorage->Store(K);
    Keys.emplace_back(key, FStorage->Store(V));
}

const TP2Node* Child(const TP2Node* Node, std::string_view N)
{
    return Node ? Node->Child(N) : nullptr;
}
