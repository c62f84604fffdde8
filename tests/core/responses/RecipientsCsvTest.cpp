/*
 * Checks RecipientsCsv. It builds a suggested file name for a recipients export from an id. It
 * also rewrites CSV text so that cells a spreadsheet would treat as formulas start with an
 * apostrophe instead. A last test times that rewrite on about 10 MiB of text.
 */
#include "core/responses/ResponseFigures.h"

#include <gtest/gtest.h>

#include <chrono>

using namespace pelimo;

TEST(RecipientsCsvTest, SuggestedName)
{
    struct Case { const char* id; const char* expected; };
    // The id is cut to its first eight characters or bytes, and anything other than a letter,
    // digit, hyphen or underscore becomes an underscore. Dots, slashes and Hangul therefore all
    // turn into underscores, and an empty id leaves an empty middle.
    const Case cases[] = {
        {"abcdef123456", "recipients-abcdef12.csv"},
        {"ab-_9", "recipients-ab-_9.csv"},
        {"../../etc/passwd", "recipients-______et.csv"},
        {".hidden", "recipients-_hidden.csv"},
        {"가나다라마바사아자차", "recipients-________.csv"},
        {"", "recipients-.csv"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(RecipientsCsv::suggestedName(c.id), c.expected) << c.id;
}

TEST(RecipientsCsvTest, FormulaCellsBecomeText)
{
    struct Case { std::string in; std::string out; };
    // A cell that starts with =, +, @, -, a tab or a carriage return gets an apostrophe and is
    // wrapped in quotes. An already-quoted cell keeps its quotes, with the apostrophe placed after
    // the opening one. A formula sign later in a cell, or inside a quoted cell after a comma, is
    // left alone. Empty cells are untouched, and a lone = becomes a quoted apostrophe-equals.
    const Case cases[] = {
        {"name,answer\r\n홍길동,참석\r\n", "name,answer\r\n홍길동,참석\r\n"},
        {"\xEF\xBB\xBF=1+1,b\n", "\xEF\xBB\xBF\"'=1+1\",b\n"},
        {"\"=HYPERLINK(\"\"http://x\"\",\"\"y\"\")\",ok\n", "\"'=HYPERLINK(\"\"http://x\"\",\"\"y\"\")\",ok\n"},
        {"a,+cmd|' /C calc'!A0\n", "a,\"'+cmd|' /C calc'!A0\"\n"},
        {"a,\"@SUM(A1)\"\n", "a,\"'@SUM(A1)\"\n"},
        {"-3,\tx,\"\rq\"", "\"'-3\",\"'\tx\",\"'\rq\""},
        {"\"a,=b\",\"x\ny\"\n", "\"a,=b\",\"x\ny\"\n"}, // quoted commas and line breaks stay inside their cell
        {"a,,=\n", "a,,\"'=\"\n"},
        {"", ""},
        {"a,b", "a,b"},
        {"a\r\rb", "a\r\rb"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(RecipientsCsv::neutralizeFormulas(c.in), c.out) << c.in;
}

TEST(RecipientsCsvTest, ScanSpeed)
{
    // Every row carries one formula cell, so the output must grow. The elapsed time is recorded as
    // a test property and must stay under one second.
    std::string csv = "\xEF\xBB\xBFname,choice,body,read\r\n";
    while (csv.size() < 10u * 1024 * 1024)
        csv += "\"구성원\",=SUM(A1),\"그냥 글, 쉼표\",2026-03-05T10:00:00Z\r\n";
    const auto start = std::chrono::steady_clock::now();
    const std::string out = RecipientsCsv::neutralizeFormulas(csv);
    const auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - start);
    EXPECT_GT(out.size(), csv.size());
    RecordProperty("scan_ms_per_10MiB", static_cast<int>(ms.count()));
    EXPECT_LT(ms.count(), 1000); // generous for a debug build on a shared machine
}
