// The file the test framework's precompiled header is built with
// (ZYN_TEST_PCH); the test programs reuse that header.
