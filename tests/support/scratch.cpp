/*
 * Makes the surroundings that tests change and then puts them back: scratch directories, a scratch
 * home with its own configuration, a write hook that imitates a full disk, and outside programs
 * run with captured output. The first three undo their effect in destructors, so they hold for one
 * scope.
 */
#include "support/scratch.h"

#include "platform/qt_text.h"
#include "services/config.h"

#include <QProcess>
#include <QStandardPaths>

#include <cerrno>
#include <cstdlib>

namespace quillet {

TScratchDirectory::TScratchDirectory()
{
    std::string name = std::filesystem::temp_directory_path() / "quillet-XXXXXX";
    if (!mkdtemp(name.data()))
        throw TFileError("create", name, errno);
    path_ = name;
}

TScratchDirectory::~TScratchDirectory()
{
    std::error_code ignored;
    std::filesystem::remove_all(path_, ignored);
}

Path TScratchDirectory::Write(const Path& name, std::string_view contents) const
{
    TFile(path_ / name, TFile::Mode::Create).WriteAt(0, contents);
    return path_ / name;
}

TScratchHome::TScratchHome() : formerWorkingDirectory_(std::filesystem::current_path())
{
    TConfigBase::Initialize(GetPath());
    std::filesystem::current_path(GetPath());
}

TScratchHome::~TScratchHome()
{
    // The working directory has to move out here, before the base class destructor deletes it.
    TConfigBase::Close();
    std::error_code ignored;
    std::filesystem::current_path(formerWorkingDirectory_, ignored);
}

TFullDisk::TFullDisk(int allowed)
{
    SetWriteHook([allowed](const Path& path) mutable {
        // With allowed at 1 the first call sees 1 and passes, the second sees 0 and throws.
        if (allowed-- <= 0)
            throw TFileError("write", path, ENOSPC);
    });
}

TFullDisk::~TFullDisk()
{
    // Clears the hook and does not restore an earlier one, so two of these must not overlap.
    SetWriteHook({});
}

Path TestFile(const Path& name)
{
    return QUILLET_TESTS / name;
}

std::string RunTool(const std::string& program, const std::vector<std::string>& arguments, std::string_view input)
{
    QStringList list;
    for (const std::string& argument : arguments)
        list << ToQ(argument);
    // The system's own tools come first: the scripts install their packages there, whatever else is on the path.
    QString found = QStandardPaths::findExecutable(ToQ(program), {"/usr/bin", "/bin"});
    if (found.isEmpty())
        found = ToQ(program);
    QProcess process;
    process.start(found, list);
    process.write(input.data(), std::ssize(input));
    // Ends the input; a program that reads all of it would otherwise wait for ever, as the wait
    // below has no limit.
    process.closeWriteChannel();
    if (!process.waitForFinished(-1) || process.exitStatus() != QProcess::NormalExit || process.exitCode() != 0)
        throw std::runtime_error(program + " failed: " + process.readAllStandardError().toStdString());
    return process.readAllStandardOutput().toStdString();
}

} // namespace quillet
