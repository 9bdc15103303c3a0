#pragma once

// One block of a GAEB 2000 file with its keys and nested blocks, in file order.
// The root stands for the file itself. A node owns its children; Parent never owns.
//
// Names and values are byte strings in the tree's encoding (TP2Storage),
// views into bytes the root owns: for a Windows-1252 file its bytes as read,
// so a one-line value is never copied. They are decoded to UTF-16 only when
// asked for (Val, Decode).

#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

// How the bytes of a block tree encode its text.
enum class TP2Encoding {
    Cp1252, // the file's own bytes, Windows-1252
    Utf8,   // UTF-8, in which a lone surrogate keeps its own three bytes, so any UTF-16 text comes back exactly
};

// The bytes every name and value of one tree is a view into: the text the
// tree was parsed from and an arena for values that had to be built. Owned by
// the root node; nodes point to it. Bytes once handed out never move.
class TP2Storage {
public:
    explicit TP2Storage(TP2Encoding AEncoding, std::string AText = {});
    TP2Storage(const TP2Storage&) = delete;
    TP2Storage& operator=(const TP2Storage&) = delete;

    TP2Encoding Encoding() const { return FEncoding; }
    // The text as given; it never moves. The parser joins the lines of a value
    // in place, over those lines, so names and values may lie in it.
    std::string_view Text() const { return FText; }
    char* WritableText() { return FText.data(); }
    // N bytes that stay where they are as long as the storage.
    char* Allocate(std::size_t N);
    // S in this encoding, kept here (for trees made by hand).
    std::string_view Store(std::u16string_view S);

    void AppendDecoded(std::u16string& Out, std::string_view Bytes) const;

    // UTF-16 to the bytes of TP2Encoding::Utf8.
    static std::string EncodeUtf8(std::u16string_view S);

private:
    TP2Encoding FEncoding;
    std::string FText;
    std::vector<std::unique_ptr<char[]>> FChunks;
    char* FFree = nullptr;   // unused rest of the last chunk
    std::size_t FLeft = 0;
};

class TP2Node {
public:
    using TKey = std::pair<std::string_view, std::string_view>; // name, value

    // A root over Storage; without one, an empty UTF-8 storage for a tree made by hand.
    explicit TP2Node(std::unique_ptr<TP2Storage> AStorage = nullptr);
    // A block of AParent's tree whose name lies in that tree's storage. Does not
    // add itself to AParent's children; the parser and AddChild do that.
    TP2Node(std::string_view AName, TP2Node* AParent)
        : Name(AName), Parent(AParent), FStorage(AParent->FStorage) {}
    TP2Node(const TP2Node&) = delete;
    TP2Node& operator=(const TP2Node&) = delete;
    // Frees the subtree without recursion, so a deeply nested file cannot overflow the stack.
    ~TP2Node();

    std::string_view Name; // as written between "#begin[" and the first "]"; empty for the root
    TP2Node* Parent = nullptr;
    std::vector<TKey> Keys; // duplicates kept
    std::vector<std::unique_ptr<TP2Node>> Children;

    TP2Encoding Encoding() const { return FStorage->Encoding(); }
    // A name or value of this tree as text.
    std::u16string Decode(std::string_view Stored) const;
    void AppendDecoded(std::u16string& Out, std::string_view Stored) const { FStorage->AppendDecoded(Out, Stored); }
    // The stored value of the first key named K (ASCII) ignoring ASCII case; empty when there is none.
    std::string_view ValBytes(std::string_view K) const;
    // The same decoded.
    std::u16string Val(std::string_view K) const { return Decode(ValBytes(K)); }
    bool Has(std::string_view K) const;
    // First child named N (ASCII) ignoring ASCII case. Callable on nullptr, so lookups chain.
    const TP2Node* Child(std::string_view N) const;

    // For trees made by hand: a new last child, and a key after the others,
    // stored in the tree's encoding.
    TP2Node* AddChild(std::u16string_view N);
    void AddKey(std::u16string_view K, std::u16string_view V);

private:
    TP2Storage* FStorage;                  // the root's
    std::unique_ptr<TP2Storage> FOwnStorage; // set in the root only
};

// Child lookup that tolerates a missing node: Child(Child(root, "GAEB"), "Vergabe").
const TP2Node* Child(const TP2Node* Node, std::string_view N);

// ASCII-only case-insensitive comparisons used throughout the GAEB readers.
bool SameTextAscii(std::u16string_view A, std::u16string_view B);
bool SameTextAscii(std::string_view A, std::string_view B);
bool StartsTextAscii(std::u16string_view S, std::u16string_view Prefix);
// Position of Needle in S ignoring ASCII case, or npos.
std::size_t FindTextAscii(std::u16string_view S, std::u16string_view Needle);
