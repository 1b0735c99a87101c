/*
 * Tests a journal that keeps, per input file, how many of its lines were handled, keyed by the
 * file's name, size, modification time and content hash. Each test builds a TSendJournal on a
 * temporary folder, opens it with an identity, then writes with Record and reads with
 * HandledLines. Letting a journal go out of scope closes it, so a later journal on the same folder
 * reads back what was written. The tests cover the count surviving a close, a changed identity,
 * damaged journal files, two journals competing for one file, and a folder that cannot be made.
 */
#include "sending/SendJournal.h"

#include "tests/sending/FileTestSupport.h"

#include <QCryptographicHash>
#include <QDir>
#include <QTemporaryDir>

using namespace Qt::Literals::StringLiterals;

namespace {

class SendJournalTest : public ::testing::Test
{
protected:
    // Returns the same values on every call, so a journal reopened with it must find what an
    // earlier one recorded.
    static TJournalIdentity Identity()
    {
        TJournalIdentity Result;
        Result.FileName = u"/in/Рассылка.txt"_s;
        Result.Size = 1234;
        Result.ModifiedNs = 1'700'000'000'123'456'789;
        Result.ContentHash = QCryptographicHash::hash("content", QCryptographicHash::Sha256);
        return Result;
    }

    // The journal lives only for this call, so it is closed on return and the caller can open the
    // same file again; a failed Open is reported but the count is still returned.
    qint64 ReopenedCount(const TJournalIdentity &Key)
    {
        TSendJournal Journal(Folder.path());
        EXPECT_EQ(Journal.Open(Key), TSendJournal::TOpenResult::Opened);
        return Journal.HandledLines();
    }

    // A throwaway journal works out the file path, so tests can read or overwrite the journal's
    // bytes directly.
    QString JournalFile() const { return TSendJournal(Folder.path()).JournalFileName(Identity().FileName); }

    QTemporaryDir Folder;
};

} // namespace

TEST_F(SendJournalTest, TheCountSurvivesClosingAndAnotherIdentityStartsAtZero)
{
    {
        TSendJournal Journal(Folder.path());
        ASSERT_EQ(Journal.Open(Identity()), TSendJournal::TOpenResult::Opened);
        EXPECT_EQ(Journal.HandledLines(), 0);
        // Record takes the running total of handled lines rather than a step, so after these seven
        // calls a reopen must report 7.
        for (int Lines = 1; Lines <= 7; ++Lines)
            ASSERT_TRUE(Journal.Record(Lines));
    }
    EXPECT_EQ(ReopenedCount(Identity()), 7);

    // Each entry changes a single field of the identity by the smallest step; the content one
    // flips the lowest bit of the hash's first byte.
    const struct
    {
        const char *Name;
        void (*Change)(TJournalIdentity &);
    } Changes[] = {
        {"size", [](TJournalIdentity &Key) { Key.Size += 1; }},
        {"time", [](TJournalIdentity &Key) { Key.ModifiedNs += 1; }},
        {"content", [](TJournalIdentity &Key) { Key.ContentHash[0] = char(Key.ContentHash[0] ^ 1); }},
    };
    for (const auto &Change : Changes) {
        SCOPED_TRACE(Change.Name);
        // The name is the same, so each changed identity replaces the journal of that file.
        {
            TSendJournal Journal(Folder.path());
            ASSERT_EQ(Journal.Open(Identity()), TSendJournal::TOpenResult::Opened);
            ASSERT_TRUE(Journal.Record(5));
        }
        TJournalIdentity Changed = Identity();
        Change.Change(Changed);
        EXPECT_EQ(ReopenedCount(Changed), 0);
        // Zero for the original too: opening with the changed identity threw away the count of 5.
        EXPECT_EQ(ReopenedCount(Identity()), 0);
    }
}

TEST_F(SendJournalTest, AWriteCutShortLeavesTheLastGoodCount)
{
    {
        TSendJournal Journal(Folder.path());
        ASSERT_EQ(Journal.Open(Identity()), TSendJournal::TOpenResult::Opened);
        for (int Lines = 1; Lines <= 5; ++Lines)
            ASSERT_TRUE(Journal.Record(Lines));
    }
    const QByteArray Good = ReadBytes(JournalFile());
    // Each case writes these bytes as the journal and names the count a reopen must find. Records
    // here are taken as 16 bytes, so cutting 5 × 16 leaves the header alone. A flipped bit in the
    // last byte loses only the last record (5 becomes 4), while a bad first byte or an empty file
    // loses everything.
    const struct
    {
        const char *Name;
        QByteArray Bytes;
        qint64 Count;
    } Cases[] = {
        {"half a record", Good + TSendJournal::RecordBytes(6).left(9), 5},
        {"damaged last record", Good.left(Good.size() - 1) + char(Good.back() ^ 0x40), 4},
        {"zeros after the records", Good + QByteArray(32, '\0'), 5},
        {"damaged header", QByteArray(1, 'X') + Good.mid(1), 0},
        {"header only", Good.left(Good.size() - 5 * 16), 0},
        {"empty file", QByteArray(), 0},
    };
    for (const auto &Case : Cases) {
        SCOPED_TRACE(Case.Name);
        ASSERT_TRUE(WriteBytes(JournalFile(), Case.Bytes));
        {
            TSendJournal Journal(Folder.path());
            ASSERT_EQ(Journal.Open(Identity()), TSendJournal::TOpenResult::Opened);
            EXPECT_EQ(Journal.HandledLines(), Case.Count);
            // New records follow the last good one and are read back.
            ASSERT_TRUE(Journal.Record(Case.Count + 1));
        }
        // For example, the damaged-record case reads 4, records 5 and reads 5 back, so the new
        // record replaced the damaged one.
        EXPECT_EQ(ReopenedCount(Identity()), Case.Count + 1);
    }
}

TEST_F(SendJournalTest, OneInputFileIsWorkedOnByOneJournalAtATime)
{
    // While First holds the file, Second gets Busy; Clear deletes the journal file and frees it,
    // so Second then starts from zero.
    TSendJournal First(Folder.path());
    ASSERT_EQ(First.Open(Identity()), TSendJournal::TOpenResult::Opened);
    ASSERT_TRUE(First.Record(3));
    TSendJournal Second(Folder.path());
    EXPECT_EQ(Second.Open(Identity()), TSendJournal::TOpenResult::Busy);
    First.Clear();
    EXPECT_FALSE(QFile::exists(JournalFile()));
    ASSERT_EQ(Second.Open(Identity()), TSendJournal::TOpenResult::Opened);
    EXPECT_EQ(Second.HandledLines(), 0);
}

TEST_F(SendJournalTest, AFolderThatCannotBeMadeFailsTheOpen)
{
    // A plain file named "file" stops the folder "file/journal" from being made, so Open fails
    // with error text and Record refuses to write.
    ASSERT_TRUE(WriteBytes(Folder.filePath(u"file"_s), "x"));
    TSendJournal Journal(Folder.filePath(u"file/journal"_s));
    EXPECT_EQ(Journal.Open(Identity()), TSendJournal::TOpenResult::Failed);
    EXPECT_FALSE(Journal.ErrorText().isEmpty());
    EXPECT_FALSE(Journal.Record(1));
}
