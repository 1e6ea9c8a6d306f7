/*
 * Keeps named pairs of values in order of arrival and packs them into one byte block on first
 * request, reusing that block until a change to the store frees it.
 */
#include "frontend/callbacks/cv_stream.h"

#include <cstring>

void CVStream::AddVariable(const char* name, double value, double second) {
    m_vars.push_back({name != nullptr ? std::string(name) : std::string(), value, second});
    FreePackedCopy();
}

void CVStream::Reset() {
    m_vars.clear();
    FreePackedCopy();
}

const std::vector<char>& CVStream::PackedCopy() {
    if (m_packed.empty() && !m_vars.empty()) {
        for (const Variable& v : m_vars) {
            m_packed.insert(m_packed.end(), v.name.begin(), v.name.end());
            m_packed.push_back('\0');
            // No padding: the name "AB" takes 3 bytes and its doubles 16, so a double may start
            // unaligned and is copied as bytes.
            for (double d : {v.value, v.second}) {
                char bytes[sizeof(double)];
                std::memcpy(bytes, &d, sizeof d);
                m_packed.insert(m_packed.end(), bytes, bytes + sizeof bytes);
            }
        }
    }
    return m_packed;
}

void CVStream::FreePackedCopy() {
    m_packed.clear();
    m_packed.shrink_to_fit();
}
