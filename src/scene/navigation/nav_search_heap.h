#pragma once
// NavSearchHeap: the binary min-heap of a navigation-mesh search. Entries
// hold a face, a float value carried along (the cost so far, or a
// priority) and the key the heap orders by (the estimated total, or a
// depth). Ties are broken the same way on every machine: a new entry rises
// only past parents whose key is strictly greater, and an entry sinking
// after a pop follows the smaller child, the right one when both are equal.
// The storage is kept between searches.

#include <cstddef>
#include <cstdint>
#include <vector>

namespace zyn::scene {

struct NavFace;

template <class Key>
class NavSearchHeap {
public:
    struct Entry {
        NavFace* face = nullptr;
        float value = 0.0f;
        Key key{};
    };

    void clear() { m_entries.clear(); }
    [[nodiscard]] bool empty() const { return m_entries.empty(); }
    [[nodiscard]] size_t size() const { return m_entries.size(); }

    void push(const Entry& entry)
    {
        size_t at = m_entries.size();
        m_entries.push_back(entry);
        while (at > 0) {
            const size_t parent = (at - 1) / 2;
            if (!(m_entries[parent].key > entry.key))
                break;
            m_entries[at] = m_entries[parent];
            at = parent;
        }
        m_entries[at] = entry;
    }

    // The entry of least key; the heap must not be empty.
    Entry pop()
    {
        const Entry top = m_entries.front();
        const Entry last = m_entries.back();
        m_entries.pop_back();
        const size_t count = m_entries.size();
        if (count == 0)
            return top;
        size_t at = 0;
        for (;;) {
            const size_t left = 2 * at + 1;
            if (left >= count)
                break;
            size_t child = left;
            const size_t right = left + 1;
            if (right < count && !(m_entries[left].key < m_entries[right].key))
                child = right;
            if (!(m_entries[child].key < last.key))
                break;
            m_entries[at] = m_entries[child];
            at = child;
        }
        m_entries[at] = last;
        return top;
    }

private:
    std::vector<Entry> m_entries;
};

}  // namespace zyn::scene
