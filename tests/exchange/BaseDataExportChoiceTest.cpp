// The base-data export dialog's choices: the masks of checked areas and the export file name.
#include "exchange/BaseDataExportChoice.h"

#include <QDir>
#include <gtest/gtest.h>

using namespace exchange;

TEST(BaseDataExportChoice, OnlyTypesOfCheckedAreasCount)
{
    std::array<bool, 9> types {};
    types[1] = true; // units (base data)
    types[6] = true; // utensils (lexicon)
    EXPECT_EQ(BaseDataTypeMask(true, true, types), 2 | 64);
    EXPECT_EQ(BaseDataTypeMask(false, true, types), 64);
    EXPECT_EQ(BaseDataTypeMask(true, false, types), 2);
    EXPECT_EQ(BaseDataTypeMask(false, false, types), 0);

    std::array<bool, 8> criteria {};
    EXPECT_EQ(BaseDataCriteriaMask(criteria), 255) << "nothing checked: unfiltered";
    criteria[0] = criteria[7] = true;
    EXPECT_EQ(BaseDataCriteriaMask(criteria), 1 | 128);
}

TEST(BaseDataExportChoice, FileNamesGetTheirExtensionAndFolder)
{
    const std::pair<const char *, const char *> names[] = {{"/tmp/basis", "/tmp/basis.csv"},
        {"/tmp/basis.csv", "/tmp/basis.csv"}, {"/tmp/basis.CSV", "/tmp/basis.CSV"},
        {"/tmp/basis.txt", "/tmp/basis.csv"}, {"/tmp/basis.daten", "/tmp/basis.daten.csv"},
        // A dot further back than five characters, or the name's first, is no extension.
        {"/tmp/v1.0 basis", "/tmp/v1.0 basis.csv"}, {"/tmp/.basis", "/tmp/.basis.csv"},
        {"/tmp.d/basis", "/tmp.d/basis.csv"}, {"C:\\Daten\\basis", "C:\\Daten\\basis.csv"}};
    for (const auto &[chosen, expected] : names)
        EXPECT_EQ(WithCsvExtension(chosen), expected) << chosen;

    EXPECT_EQ(CompletedWithFolder("basis.csv", "/home/anna/Desktop"),
        QDir::toNativeSeparators("/home/anna/Desktop/basis.csv"));
    EXPECT_EQ(CompletedWithFolder("/tmp/basis.csv", "/home/anna/Desktop"), "/tmp/basis.csv");
    EXPECT_EQ(CompletedWithFolder("", "/home/anna/Desktop"), "");
    EXPECT_EQ(CompletedWithFolder("basis", ""), "basis");
}
