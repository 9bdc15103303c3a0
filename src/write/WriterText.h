#pragma once

// The text a writer builds: kept whole, or handed piece by piece to an encoder
// that appends the file's bytes, so that a large file is never held as text
// and as bytes at once.

#include <cstddef>
#include <functional>
#include <string>
#include <string_view>

class TWriterText {
public:
    static constexpr std::size_t kPiece = 1 << 16; // UTF-16 units handed on at a time
    using TEncoder = std::function<void(std::u16string_view Piece)>;

    std::u16string Text; // built and not handed on yet

    // Keeps the text whole, with room for Size units.
    void Keep(std::size_t Size);
    // Hands the text to Encode in pieces from now on.
    void Encode(TEncoder AEncode);
    bool Encoding() const { return static_cast<bool>(FEncode); }
    // Appends S; when encoding, a large S is handed on at once.
    void Put(std::u16string_view S);
    // Hands Text on once it is large, when encoding. Called where a character
    // ends, so no piece cuts a surrogate pair.
    void FlushSome()
    {
        if (FEncode && Text.size() >= kPiece)
            Flush();
    }
    // Hands on all of Text, when encoding.
    void Flush();

private:
    TEncoder FEncode;
};
