// Output files written all-or-nothing: staged beside their places, checked down to the disk, and
// renamed only when every file of a command's set has been written; never over the command's inputs.
#pragma once

#include <sys/types.h>

#include <ostream>
#include <string>
#include <string_view>
#include <vector>

namespace torvex {

// Whether a file is forced to the disk before it takes its name. Files that are only a step of a
// build (the program's data, test fixtures) need not be.
enum class Durable { Yes, No };

class OutputFiles {
public:
    explicit OutputFiles(Durable durable = Durable::Yes) : durable_(durable) {}
    OutputFiles(const OutputFiles&) = delete;
    OutputFiles& operator=(const OutputFiles&) = delete;
    ~OutputFiles() { Discard(); }

    // A file the command reads, named for the message ("the elevation raster"): no output may be
    // that file, under whatever name. A path that does not exist is no one's file and is ignored.
    void Input(const std::string& path, const std::string& what);

    // Whether path can be one of this set's outputs: it is no folder and no input, its folder exists
    // and may be written, and no other output of the set is the same file. False with
    // "cannot write PATH: why". Writes nothing: for checking before a long run.
    bool Check(const std::string& path, std::string* error) const;
    // Check of each path given (empty ones are not given), and that no two are the same file.
    bool Check(const std::vector<std::string>& paths, std::string* error) const;

    // Checks path and makes its stage, an empty hidden file beside it that keeps its extension (some
    // writers pick the format by it). Returns the stage's name for a writer to fill, or "" and the
    // error.
    std::string Stage(const std::string& path, std::string* error);
    // Stages path and writes bytes to the stage, checking every write and the close.
    bool Write(const std::string& path, std::string_view bytes, std::string* error);

    // Forces every stage to the disk and renames each to its path. On a failure every stage not yet
    // renamed is removed and the error names the real path. A set is committed once.
    bool Commit(std::string* error);
    // Removes every stage; nothing of the set reaches its place.
    void Discard();

    // Stages path and has write fill the stage (write(stage) returns false with *error set); the
    // error then names path, not its stage.
    template <typename Writer>
    bool WriteWith(const std::string& path, Writer&& write, std::string* error) {
        const std::string stage = Stage(path, error);
        if (stage.empty()) return false;
        if (write(stage)) return true;
        if (error) *error = RealNames(*error);
        return false;
    }

    // message with each stage's name replaced by its real path, for errors a writer gave on a stage.
    std::string RealNames(std::string message) const;

private:
    struct Identity {
        dev_t dev = 0;
        ino_t ino = 0;
        std::string name;  // for a file not made yet: its name within the folder (dev, ino)
        bool operator==(const Identity&) const = default;
    };
    struct Entry {
        std::string path, stage;
        Identity id;
    };
    struct Known {
        Identity id;
        std::string what;
    };
    // Where path's bytes will live: the file a link leads to, or the folder and name of one to be made.
    static bool IdentityOf(const std::string& path, Identity* id);
    bool CheckFile(const std::string& path, Identity* id, std::string* error) const;

    Durable durable_;
    std::vector<Known> inputs_;
    std::vector<Entry> entries_;
};

// One file written all-or-nothing: the whole of bytes at path, or path as it was and an error.
bool WriteWholeFile(const std::string& path, std::string_view bytes, std::string* error,
                    Durable durable = Durable::Yes);

// Flushes out (the standard output) and says whether everything written to it arrived. False with
// "cannot write the standard output (why)".
bool FlushOutput(std::ostream& out, std::string* error);

// A program's last step: status when it is non-zero or the standard output took everything, else
// 1 with the error on err after "program: ".
int FinishOutput(std::string_view program, int status, std::ostream& out, std::ostream& err);

}  // namespace torvex
