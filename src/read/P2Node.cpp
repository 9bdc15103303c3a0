#include "read/P2Node.h"

namespace {

template <typename TChar>
TChar LowerAscii(TChar c)
{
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

} // namespace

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
    return S.size() >= Prefix.size() && SameTextAscii(S.substr(0, Prefix.size()), Prefix);
}

std::size_t FindTextAscii(std::u16string_view S, std::u16string_view Needle)
{
    if (Needle.size() > S.size())
        return std::u16string_view::npos;
    for (std::size_t i = 0; i + Needle.size() <= S.size(); ++i)
        if (SameTextAscii(S.substr(i, Needle.size()), Needle))
            return i;
    return std::u16string_view::npos;
}

TP2Node::~TP2Node()
{
    std::vector<std::unique_ptr<TP2Node>> pending = std::move(Children);
    while (!pending.empty()) {
        std::unique_ptr<TP2Node> node = std::move(pending.back());
        pending.pop_back();
        for (auto& child : node->Children)
            pending.push_back(std::move(child));
        node->Children.clear();
    } // node is freed here with no children left
}

std::u16string TP2Node::Val(std::u16string_view K) const
{
    for (const auto& [key, value] : Keys)
        if (SameTextAscii(key, K))
            return value;
    return {};
}

std::u16string_view TP2Node::ValView(std::u16string_view K) const
{
    for (const auto& [key, value] : Keys)
        if (SameTextAscii(key, K))
            return value;
    return {};
}

bool TP2Node::Has(std::u16string_view K) const
{
    for (const auto& kv : Keys)
        if (SameTextAscii(kv.first, K))
            return true;
    return false;
}

const TP2Node* TP2Node::Child(std::u16string_view N) const
{
    for (const auto& c : Children)
        if (SameTextAscii(c->Name, N))
            return c.get();
    return nullptr;
}

const TP2Node* Child(const TP2Node* Node, std::u16string_view N)
{
    return Node ? Node->Child(N) : nullptr;
}
