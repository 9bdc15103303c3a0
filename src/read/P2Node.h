#pragma once

// One block of a GAEB 2000 file with its keys and nested blocks, in file order.
// The root stands for the file itself. A node owns its children; Parent never owns.

#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

class TP2Node {
public:
    // Does not add itself to AParent's children; the parser does that.
    TP2Node(std::u16string AName, TP2Node* AParent) : Name(std::move(AName)), Parent(AParent) {}
    TP2Node(const TP2Node&) = delete;
    TP2Node& operator=(const TP2Node&) = delete;
    // Frees the subtree without recursion, so a deeply nested file cannot overflow the stack.
    ~TP2Node();

    std::u16string Name; // as written between "#begin[" and the first "]"; empty for the root
    TP2Node* Parent = nullptr;
    std::vector<std::pair<std::u16string, std::u16string>> Keys; // duplicates kept
    std::vector<std::unique_ptr<TP2Node>> Children;

    // Value of the first key equal to K ignoring ASCII case; empty when there is none.
    std::u16string Val(std::u16string_view K) const;
    // The same without a copy; valid as long as the node.
    std::u16string_view ValView(std::u16string_view K) const;
    bool Has(std::u16string_view K) const;
    // First child named N ignoring ASCII case. Callable on nullptr, so lookups chain.
    const TP2Node* Child(std::u16string_view N) const;
};

// Child lookup that tolerates a missing node: Child(Child(root, u"GAEB"), u"Vergabe").
const TP2Node* Child(const TP2Node* Node, std::u16string_view N);

// ASCII-only case-insensitive comparisons used throughout the GAEB readers.
bool SameTextAscii(std::u16string_view A, std::u16string_view B);
bool SameTextAscii(std::string_view A, std::string_view B);
bool StartsTextAscii(std::u16string_view S, std::u16string_view Prefix);
// Position of Needle in S ignoring ASCII case, or npos.
std::size_t FindTextAscii(std::u16string_view S, std::u16string_view Needle);
