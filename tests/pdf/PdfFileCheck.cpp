/*
 * Supports the PDF tests with checks on whole saved files. NormalisedPdf, built on InflateZlib,
 * inflates every Flate stream and masks the values that follow from compressed sizes.
 * ExpectGoldenPdf applies it to both the produced bytes and the golden file, so different zlib
 * output cannot fail a comparison. ExpectConsistentXref checks the cross-reference table against
 * the object headers, and RunCommand with ToolAvailable runs shell commands and captures their
 * standard output.
 */
#include "pdf/PdfFileCheck.h"

#include "model/FileSystem.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>
#include <zlib.h>

#include <cstdio>
#include <cstdlib>
#include <sys/wait.h>

// Inflates in 16 KiB chunks while inflate reports progress; anything short of a complete stream,
// such as truncated input or a failed init, gives the marker text instead of partial data, so a
// broken stream shows up as a mismatch.
std::string InflateZlib(std::string_view Data)
{
    z_stream zs {};
    if (inflateInit(&zs) != Z_OK)
        return "<inflate failed>";
    zs.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(Data.data()));
    zs.avail_in = static_cast<uInt>(Data.size());
    std::string out;
    char buf[16384];
    int rc;
    do {
        zs.next_out = reinterpret_cast<Bytef*>(buf);
        zs.avail_out = sizeof buf;
        rc = inflate(&zs, Z_NO_FLUSH);
        // Only the bytes produced in this round are appended: the buffer size minus what is left
        // of avail_out.
        out.append(buf, sizeof buf - zs.avail_out);
    } while (rc == Z_OK);
    inflateEnd(&zs);
    return rc == Z_STREAM_END ? out : "<inflate failed>";
}

// Walks the file stream by stream, finding for each stream keyword the nearest object header
// before it and its /Length; the walk stops at the first stream whose header or /Length cannot be
// found before it, and everything after the last handled stream is kept as the tail.
std::string NormalisedPdf(const std::string& Pdf)
{
    std::string out;
    std::size_t pos = 0;
    for (;;) {
        std::size_t s = Pdf.find(">>\nstream\n", pos);
        if (s == std::string::npos)
            break;
        std::size_t objStart = Pdf.rfind(" 0 obj\n", s);
        std::size_t len = Pdf.find("/Length ", objStart);
        if (objStart == std::string::npos || len == std::string::npos || len > s)
            break;
        // The digits start 8 bytes after "/Length " and run to the first non-digit; "/Length 123
        // /Filter" gives n = 123.
        std::size_t lenEnd = Pdf.find_first_not_of("0123456789", len + 8);
        std::size_t n = std::stoul(Pdf.substr(len + 8, lenEnd - len - 8));
        std::size_t data = s + 10;
        // Only this object's dictionary, from its header to the stream keyword, is searched for
        // the filter.
        bool flate = Pdf.substr(objStart, s - objStart).find("/FlateDecode") != std::string::npos;
        if (flate) {
            // Keeps the text up to the length digits, writes "*" in their place and resumes at the
            // first non-digit, so the decoded bytes follow an unchanged dictionary.
            out += Pdf.substr(pos, len + 8 - pos) + "*" + Pdf.substr(lenEnd, data - lenEnd);
            out += InflateZlib(std::string_view(Pdf).substr(data, n));
        } else {
            out += Pdf.substr(pos, data + n - pos);
        }
        // Searching resumes after the stream data, so bytes inside a stream are never taken for a
        // marker.
        pos = data + n;
    }
    std::string tail = Pdf.substr(pos);
    // Offsets in the cross-reference table and after startxref follow the compressed sizes.
    std::size_t x = tail.find("xref\n");
    if (x != std::string::npos) {
        // Skips the subsection line after "xref"; each entry is 20 bytes, and while an entry has "
        // 00000 " at bytes 10 to 16 its ten offset digits are masked.
        std::size_t line = tail.find('\n', x + 5) + 1;
        while (line + 20 <= tail.size() && tail.compare(line + 10, 7, " 00000 ") == 0) {
            tail.replace(line, 10, "##########");
            line += 20;
        }
        std::size_t sx = tail.find("startxref\n");
        if (sx != std::string::npos) {
            std::size_t e = tail.find('\n', sx + 10);
            tail.replace(sx + 10, e - sx - 10, "#");
        }
    }
    return out + tail;
}

// With the update variable set, the raw bytes become the new golden file and nothing is compared.
void ExpectGoldenPdf(const std::string& Name, const std::string& Pdf)
{
    const std::string path = FixturePath("pdf/" + Name);
    if (std::getenv("BRISOLT_UPDATE_GOLDEN")) {
        WriteWholeFile(path, Pdf);
        return;
    }
    ASSERT_TRUE(FileExists(path)) << path;
    const std::string golden = ReadWholeFile(path);
    EXPECT_EQ(NormalisedPdf(Pdf), NormalisedPdf(golden)) << "golden file " << Name;
}

void ExpectConsistentXref(const std::string& Pdf)
{
    std::size_t sx = Pdf.rfind("startxref\n");
    ASSERT_NE(sx, std::string::npos);
    // Reads the offset after the last "startxref" and demands that the table starts there.
    std::size_t xref = std::stoul(Pdf.substr(sx + 10));
    ASSERT_EQ(Pdf.compare(xref, 5, "xref\n"), 0) << "startxref does not point at xref";
    std::size_t line = Pdf.find('\n', xref + 5) + 1;
    // xref + 7 skips "xref\n0 " so the entry count of the subsection header is read.
    int count = std::stoi(Pdf.substr(xref + 7));
    EXPECT_EQ(Pdf.substr(line, 20), std::string("0000000000 65535 f\r\n"));
    for (int n = 1; n < count; ++n) {
        // Entry n sits 20 * n bytes after entry 0; entry 3 starts 60 bytes in.
        std::string entry = Pdf.substr(line + 20 * static_cast<std::size_t>(n), 20);
        ASSERT_EQ(entry.substr(10), std::string(" 00000 n\r\n")) << "entry " << n;
        std::size_t offset = std::stoul(entry.substr(0, 10));
        std::string head = std::to_string(n) + " 0 obj\n";
        EXPECT_EQ(Pdf.compare(offset, head.size(), head), 0) << "object " << n;
    }
    // The trailer must follow the table directly and name /Root 1 and /Info 7.
    std::string trailer = "trailer\n<< /Size " + std::to_string(count) + " /Root 1 0 R /Info 7 0 R >>\nstartxref\n";
    EXPECT_EQ(Pdf.substr(line + 20 * static_cast<std::size_t>(count), trailer.size()), trailer);
    EXPECT_EQ(Pdf.substr(Pdf.size() - 6), "%%EOF\n");
}

bool ToolAvailable(const std::string& Name)
{
    std::string out;
    // "command -v" exits with 0 only when the shell finds the name; its output is discarded.
    return RunCommand("command -v " + Name + " >/dev/null 2>&1", out) == 0;
}

// Reads the pipe to its end; returns -1 when the pipe cannot be opened or the command did not exit
// normally, otherwise its exit code.
int RunCommand(const std::string& Command, std::string& Output)
{
    Output.clear();
    FILE* p = ::popen(Command.c_str(), "r");
    if (!p)
        return -1;
    char buf[4096];
    std::size_t n;
    while ((n = std::fread(buf, 1, sizeof buf, p)) > 0)
        Output.append(buf, n);
    int status = ::pclose(p);
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}
