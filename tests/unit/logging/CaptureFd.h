#pragma once
// Collects what the code under test writes to standard output or standard error.

#include <unistd.h>

#include <cstdio>
#include <string>

class CaptureFd {
public:
    explicit CaptureFd(int fd) : m_fd(fd) {
        std::fflush(stdout);
        std::fflush(stderr);
        m_saved = ::dup(fd);
        m_file = std::tmpfile();
        ::dup2(::fileno(m_file), fd);
    }
    ~CaptureFd() { finish(); }

    /// Restores the stream and gives everything written meanwhile.
    std::string finish() {
        if (!m_file) return m_text;
        std::fflush(stdout);
        std::fflush(stderr);
        ::dup2(m_saved, m_fd);
        ::close(m_saved);
        std::rewind(m_file);
        char buf[4096];
        std::size_t got;
        while ((got = std::fread(buf, 1, sizeof buf, m_file)) > 0) m_text.append(buf, got);
        std::fclose(m_file);
        m_file = nullptr;
        return m_text;
    }

private:
    int m_fd;
    int m_saved = -1;
    std::FILE* m_file = nullptr;
    std::string m_text;
};
