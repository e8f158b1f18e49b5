/*
 * Checks BinaryFileWriter and ChecksumFileWriter against the golden byte table, then their rules
 * for opening, flushing, closing and failing. BinaryFileWriter collects bytes in memory, and
 * flush(), close() or the destructor passes on those not yet written. ChecksumFileWriter leaves
 * that buffer empty, sends its bytes to the file and adds them up. The write calls return nothing
 * that is checked here, so errors show up through flush(), close(), is_ok() and the log.
 */
#include "core/files/binary_file_writer.h"

#include "core/files/binary_file_reader.h"
#include "core/files/checksum_file_writer.h"
#include "core/files/direct_file_reader.h"
#include "core/files/file_stream_fixture.h"
#include "core/files/binary_golden_cases.h"

namespace zyn::core {

class BinaryFileWriterTest : public FileStreamTest {};

TEST_F(BinaryFileWriterTest, EveryKindWritesItsGoldenBytes)
{
    for (const BinaryGoldenCase& c : binary_golden_cases()) {
        SCOPED_TRACE(c.name);
        // All cases reuse one path, so open() must cut the old file: the single byte of "uint8"
        // follows a case of four bytes.
        const std::string path = path_of("golden.bin");
        BinaryFileWriter writer;
        ASSERT_TRUE(writer.open(path.c_str()));
        c.write(writer);
        // The buffer is compared before close(), which separates a wrong encoding from a fault in
        // passing the bytes to the file.
        EXPECT_EQ(text_of(writer.get_buffer()), c.bytes);
        EXPECT_TRUE(writer.close());
        EXPECT_EQ(read_file(path), c.bytes);
    }
}

TEST_F(BinaryFileWriterTest, EveryKindReadsBackFromItsGoldenBytes)
{
    for (const BinaryGoldenCase& c : binary_golden_cases()) {
        SCOPED_TRACE(c.name);
        const std::string path = write_file("golden.bin", c.bytes);
        BinaryFileReader reader;
        ASSERT_TRUE(reader.open(path.c_str()));
        // The callback takes the common base class, so the same check runs on the buffered reader
        // here and on the direct reader below.
        c.read_and_check(reader);
        EXPECT_TRUE(reader.at_end());
        EXPECT_TRUE(reader.is_ok());

        if (!c.direct_reader_supports)
            continue;
        DirectFileReader direct;
        ASSERT_TRUE(direct.open(path.c_str()));
        c.read_and_check(direct);
        EXPECT_TRUE(direct.is_ok());
        direct.close();
    }
    // A short read would be logged, so an empty log confirms that no case asked for more than its
    // bytes.
    EXPECT_TRUE(logged().empty());
}

TEST_F(BinaryFileWriterTest, AllKindsInOneFileRoundTrip)
{
    const std::vector<BinaryGoldenCase> cases = binary_golden_cases();
    const std::string path = path_of("all.bin");
    std::string expected;
    {
        // The writer lives in its own block because its bytes are sure to be in the file only once
        // it is gone.
        BinaryFileWriter writer;
        ASSERT_TRUE(writer.open(path.c_str()));
        for (const BinaryGoldenCase& c : cases) {
            c.write(writer);
            expected += c.bytes;
        }
    }  // the destructor flushes and closes
    EXPECT_EQ(read_file(path), expected);

    BinaryFileReader reader;
    ASSERT_TRUE(reader.open(path.c_str()));
    for (const BinaryGoldenCase& c : cases) {
        SCOPED_TRACE(c.name);
        // Nothing separates the values in the file, so a read that takes one byte too many or too
        // few also breaks the cases after it.
        c.read_and_check(reader);
    }
    EXPECT_TRUE(reader.at_end());
    EXPECT_TRUE(reader.is_ok());
}

TEST_F(BinaryFileWriterTest, ChecksumWriterWritesTheSameBytesAndSumsThem)
{
    for (const BinaryGoldenCase& c : binary_golden_cases()) {
        if (!c.direct_reader_supports)
            continue;  // stream copies are not written by the checksum writer
        SCOPED_TRACE(c.name);
        const std::string path = path_of("checksum.bin");
        ChecksumFileWriter writer;
        ASSERT_TRUE(writer.open(path.c_str()));
        writer.set_byte_sum(0);
        c.write(writer);
        EXPECT_TRUE(writer.get_buffer().empty());
        EXPECT_TRUE(writer.close());
        EXPECT_EQ(read_file(path), c.bytes);
        uint64_t sum = 0;
        // The cast matters where char is signed: 0xFF would count as -1 instead of 255. For
        // "uint32 max" the sum is 4 * 255 = 1020.
        for (char b : c.bytes)
            sum += static_cast<uint8_t>(b);
        EXPECT_EQ(writer.get_byte_sum(), sum);
    }
}

TEST_F(BinaryFileWriterTest, ChecksumWriterDropsStreamCopiesAndWritesWhileClosed)
{
    const std::string path = path_of("checksum.bin");
    ChecksumFileWriter writer;
    writer.write_int(7);  // not open yet: dropped
    ASSERT_TRUE(writer.open(path.c_str()));
    BinaryFileWriter source;
    source.get_buffer().append_cstr("abc");
    // Nothing of the copy may arrive, not even its count: the file ends up holding the single byte
    // 5, and the sum leaves out the dropped writes as well.
    writer.write_stream(source);
    writer.write_uint8(5);
    EXPECT_TRUE(writer.close());
    writer.write_uint8(9);  // closed again: dropped
    EXPECT_EQ(read_file(path), bytes_of({5}));
    EXPECT_EQ(writer.get_byte_sum(), 5u);
}

TEST_F(BinaryFileWriterTest, WritesCollectBeforeOpenAndFlushWritesOnlyWhatIsNew)
{
    const std::string path = path_of("flush.bin");
    BinaryFileWriter writer;
    writer.write_uint8(1);  // collected while closed
    // Flushing without an open file succeeds and keeps the byte, which reaches the file with the
    // first flush after open().
    EXPECT_TRUE(writer.flush());
    ASSERT_TRUE(writer.open(path.c_str()));
    EXPECT_EQ(read_file(path), "");  // binary writes never flush by themselves
    writer.write_uint8(2);
    EXPECT_TRUE(writer.flush());
    EXPECT_EQ(read_file(path), bytes_of({1, 2}));
    EXPECT_TRUE(writer.flush());  // nothing new: nothing written again
    EXPECT_EQ(read_file(path), bytes_of({1, 2}));
    writer.write_uint8(3);
    EXPECT_TRUE(writer.close());
    EXPECT_EQ(read_file(path), bytes_of({1, 2, 3}));
    // is_ok() is false even after a close that went well, so only the result of close() tells
    // whether the data was written.
    EXPECT_FALSE(writer.is_ok());
    EXPECT_FALSE(writer.is_writing());
}

TEST_F(BinaryFileWriterTest, WritesAfterClearBufferStillReachTheFile)
{
    const std::string path = path_of("clear.bin");
    BinaryFileWriter writer;
    ASSERT_TRUE(writer.open(path.c_str()));
    writer.write_int(1);
    ASSERT_TRUE(writer.flush());
    // Four bytes have been flushed by now. Clearing must also reset the count of flushed bytes, or
    // the single byte written next would seem to be written already and get lost.
    writer.clear_buffer();
    writer.write_uint8(9);
    EXPECT_TRUE(writer.close());
    EXPECT_EQ(read_file(path), bytes_of({1, 0, 0, 0, 9}));
}

TEST_F(BinaryFileWriterTest, OpenFailsOnAMissingFolderOrAFolder)
{
    BinaryFileWriter writer;
    EXPECT_FALSE(writer.open(path_of("no_such_folder/x.bin").c_str()));
    EXPECT_FALSE(writer.is_ok());
    EXPECT_FALSE(writer.is_writing());
    EXPECT_FALSE(writer.open(m_home.path().c_str()));
}

TEST_F(BinaryFileWriterTest, AFailedWriteIsReportedByFlushCloseAndTheLog)
{
    // /dev/full takes the open and refuses every byte.
    BinaryFileWriter writer;
    // This device exists on Linux, where each write to it fails as if the disk were full.
    ASSERT_TRUE(writer.open("/dev/full"));
    writer.write_int(1);
    EXPECT_FALSE(writer.flush());
    EXPECT_FALSE(writer.is_ok());
    writer.write_int(2);
    EXPECT_FALSE(writer.close());
    // One line for the whole file: the flush and the close both fail, but the failure is logged
    // once.
    ASSERT_EQ(logged().size(), 1u);
    EXPECT_NE(logged()[0].find("/dev/full"), std::string::npos) << logged()[0];
}

TEST_F(BinaryFileWriterTest, AChecksumWriterReportsAFailedWriteOnClose)
{
    ChecksumFileWriter writer;
    ASSERT_TRUE(writer.open("/dev/full"));
    // 40000 bytes make the C library write during the loop, so close() has to remember a failure
    // that came long before it.
    for (int i = 0; i < 10000; ++i)  // more than the C library buffers
        writer.write_int(i);
    EXPECT_FALSE(writer.close());
    EXPECT_EQ(logged().size(), 1u);
}

}  // namespace zyn::core
