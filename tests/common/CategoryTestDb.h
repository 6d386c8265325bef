// Work databases for the category and cookbook tests: a copy of a database made from the
// template with its base data (category types, the category tree with its countries), made
// once per test run, plus helpers that put recipes and links into it by plain SQL.
#pragma once

#include "platform/dao/Dao.h"

#include <QString>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <memory>
#include <ostream>

// Readable QString values in failure messages.
inline void PrintTo(const QString &text, std::ostream *os)
{
    *os << '"' << text.toStdString() << '"';
}

namespace testing_support {

// Path of the filled template database (built on first use).
QString categoryTemplateDatabase();

class CategoryDbTest : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;

    // A fresh copy of the filled template.
    std::unique_ptr<dao::Database> openCopy(const QString &name = QStringLiteral("work.db"));
    void exec(const QString &sql) { db->Execute(sql, dao::dbFailOnError); }
    qint64 intOf(const QString &sql);
    QString textOf(const QString &sql);
    // Comma list of the first column, in query order.
    QString listOf(const QString &sql);
    // Removes every category, type level, recipe and cookbook.
    void emptyTables();

    void addRecipe(qint32 id, qint32 origin = 0, int deleted = 0, int isTemplate = 0);
    void link(qint32 recipe, qint32 cat, bool primary, qint32 no);
    void addCat(qint32 id, const QString &name, qint32 parent = 0, bool country = false,
        qint32 type = 1, bool active = true, qint32 wpLevel = 0, qint32 wpRepeat = 0);
    void addBook(qint32 id, const QString &title);
    void bookLink(qint32 recipe, qint32 book);

    QTemporaryDir dir;
    std::unique_ptr<dao::Database> db;
};

} // namespace testing_support
