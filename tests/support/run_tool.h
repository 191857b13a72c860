// torvex-run as a person runs it, for the tools' tests: stdout captured, stderr kept in a file of its own.
#pragma once

#include <sys/wait.h>

#include <cstdio>
#include <fstream>
#include <iterator>
#include <string>

namespace torvex::test {

struct Ran {
    int status = -1;
    std::string out, err;
};

// mapDir stands for the program folder's map copy; errFile receives stderr; shell runs first (limits, traps).
inline Ran RunTorvexRun(const std::string& mapDir, const std::string& errFile, const std::string& args,
                        const std::string& shell = "") {
    const std::string cmd = shell + "TORVEX_MAP_DIR='" + mapDir + "' '" TORVEX_PROGRAM_DIR "/torvex-run' " + args +
                            " 2>'" + errFile + "'";
    Ran r;
    FILE* p = ::popen(cmd.c_str(), "r");
    if (!p) return r;
    char buf[4096];
    for (size_t n; (n = std::fread(buf, 1, sizeof buf, p)) > 0;) r.out.append(buf, n);
    const int st = ::pclose(p);
    r.status = WIFEXITED(st) ? WEXITSTATUS(st) : -1;
    std::ifstream f(errFile);
    r.err.assign(std::istreambuf_iterator<char>(f), {});
    return r;
}

}  // namespace torvex::test
