/*
 * Runs readers and writers through their common base class and checks that a call in the
 * unsupported direction has no effect. Readers must keep their buffer through writes, and writers
 * must leave both the caller's variable and their own read position alone. A second test pins the
 * state of streams that were never opened.
 */
#include "core/files/file_stream.h"

#include "core/files/binary_file_reader.h"
#include "core/files/binary_file_writer.h"
#include "core/files/checksum_file_writer.h"
#include "core/files/direct_file_reader.h"
#include "core/files/file_stream_fixture.h"
#include "core/files/text_file_reader.h"
#include "core/files/text_file_writer.h"

namespace zyn::core {

class FileStreamBaseTest : public FileStreamTest {};

// Readers ignore writes and writers ignore reads: the buffer and the read
// target stay as they were.
TEST_F(FileStreamBaseTest, UnsupportedOperationsChangeNothing)
{
    const std::string path = write_file("data.bin", "12 34 ");
    BinaryFileReader binary_reader;
    TextFileReader text_reader;
    DirectFileReader direct_reader;
    BinaryFileWriter binary_writer;
    TextFileWriter text_writer;
    ChecksumFileWriter checksum_writer;
    ASSERT_TRUE(binary_reader.open(path.c_str()));
    ASSERT_TRUE(text_reader.open(path.c_str()));
    ASSERT_TRUE(direct_reader.open(path.c_str()));

    FileStreamBase* readers[] = {&binary_reader, &text_reader, &direct_reader};
    for (FileStreamBase* reader : readers) {
        // The direct reader's buffer is empty here, so for it the comparison shows that nothing
        // was added.
        const std::string before = text_of(reader->get_buffer());
        reader->write_int(5);
        reader->write_cstr("x");
        reader->write_float(1.0f);
        reader->write_stream(binary_writer);
        EXPECT_EQ(text_of(reader->get_buffer()), before);
    }

    FileStreamBase* writers[] = {&binary_writer, &text_writer, &checksum_writer};
    for (FileStreamBase* writer : writers) {
        // The buffer gets a token that could be read, so an unchanged value and a read position of
        // 0 show that the call was ignored, not that it ran out of data.
        writer->get_buffer().append_cstr("7 ");
        int32_t i = 3;
        float f = 2.0f;
        EngineString s("kept");
        // The targets start at values other than 7, so a read that did take the token would show.
        writer->read_int(i);
        writer->read_float(f);
        writer->read_string(s);
        EXPECT_EQ(i, 3);
        EXPECT_EQ(f, 2.0f);
        EXPECT_EQ(text_of(s), "kept");
        EXPECT_EQ(writer->get_buffer().get_read_pos(), 0);
    }
    direct_reader.close();
}

TEST_F(FileStreamBaseTest, NewStreamsAreClosed)
{
    BinaryFileReader reader;
    TextFileWriter writer;
    EXPECT_FALSE(reader.is_ok());
    EXPECT_FALSE(writer.is_ok());
    EXPECT_FALSE(writer.is_writing());
    EXPECT_FALSE(writer.get_auto_flush());
    EXPECT_TRUE(writer.flush());  // nothing open: nothing to do
    EXPECT_TRUE(writer.close());
}

}  // namespace zyn::core
