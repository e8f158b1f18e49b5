#include "core/text/engine_string.h"

// The character rules of player names and identifiers. Only ASCII counts:
// every byte of a multi-byte character fails both tests.

namespace zyn::core {

namespace {

bool is_ascii_alphanumeric(char c)
{
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9');
}

}  // namespace

bool EngineString::is_valid_player_name() const
{
    for (int32_t i = 0; i < m_length; ++i) {
        const char c = m_data[i];
        if (!is_ascii_alphanumeric(c) && c != '*' && c != '-' && c != '[' && c != ']' && c != '_' && c != '~')
            return false;
    }
    return true;
}

bool EngineString::is_identifier() const
{
    for (int32_t i = 0; i < m_length; ++i) {
        if (!is_ascii_alphanumeric(m_data[i]) && m_data[i] != '_')
            return false;
    }
    return true;
}

}  // namespace zyn::core
