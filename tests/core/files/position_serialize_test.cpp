/*
 * Checks how a coordinate frame is loaded from a binary stream: twelve floats written one by one
 * must land in the x, y and z of its four rows. The same serialize call on a writing stream must
 * leave the frame unchanged.
 */
#include "core/files/binary_file_reader.h"
#include "core/files/binary_file_writer.h"
#include "core/math/position.h"
#include "core/files/file_stream_fixture.h"

#include <gtest/gtest.h>

namespace zyn::core {

class PositionSerializeTest : public FileStreamTest {};

TEST_F(PositionSerializeTest, AReadingStreamLoadsTheTwelveValuesInRowOrder)
{
    const std::string path = path_of("frame.bin");
    BinaryFileWriter writer;
    ASSERT_TRUE(writer.open(EngineString(path.c_str())));
    for (int i = 1; i <= 12; ++i)
        writer.write_float(static_cast<float>(i));
    // The writer is closed first so that its values are in the file before the reader opens it.
    ASSERT_TRUE(writer.close());

    BinaryFileReader reader;
    ASSERT_TRUE(reader.open(EngineString(path.c_str())));
    Position frame;
    // The file holds no w values. The 9 is not what the row would receive next, so a load that
    // wrongly filled w would show: the first row would get 4.
    frame.s.w = frame.f.w = frame.u.w = frame.origin.w = 9.0f;
    frame.serialize(reader);

    const Vec4 expected[] = {{1, 2, 3, 9}, {4, 5, 6, 9}, {7, 8, 9, 9}, {10, 11, 12, 9}};
    const Vec4* rows[] = {&frame.s, &frame.f, &frame.u, &frame.origin};
    for (int r = 0; r < 4; ++r) {
        EXPECT_EQ(rows[r]->x, expected[r].x) << "row " << r;
        EXPECT_EQ(rows[r]->y, expected[r].y) << "row " << r;
        EXPECT_EQ(rows[r]->z, expected[r].z) << "row " << r;
        EXPECT_EQ(rows[r]->w, expected[r].w) << "row " << r;  // w is untouched
    }
}

TEST_F(PositionSerializeTest, AWritingStreamLeavesTheFrameAsItIs)
{
    BinaryFileWriter writer;
    ASSERT_TRUE(writer.open(EngineString(path_of("unused.bin").c_str())));
    Position frame;
    frame.set_identity();
    frame.origin = {5, 6, 7, 1};
    const Position before = frame;
    frame.serialize(writer);
    EXPECT_TRUE(frame.equals(before));
}

}  // namespace zyn::core
