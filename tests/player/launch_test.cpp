// OpenWinAmp starts the player that is registered or installed, by its full path, and
// nothing that merely bears its name.
#include "tests/support/expect.h"

namespace {

using namespace expect;

// Each test here fills a simulated Windows with registry values and files, calls OpenWinAmp
// through CallProcedure, and then reads what the simulated shell and message boxes recorded. A
// registration is tried first, the user's before the machine's, and the program files folders come
// after it, the x86 one before the other. A start shows as exactly one shell request and no box; a
// refusal shows as no request and one launch-failure box. The world must be set up before the
// call, since the checks read only what that call left behind.
class Launch : public Fixture {};

// The first two paths lie outside both program files folders, so a start from either can only come
// from a registration.
const std::string registered = "C:\\Users\\me\\AppData\\Roaming\\Winamp\\winamp.exe";
const std::string machine = "D:\\Apps\\Winamp\\winamp.exe";
const std::string x86Installed = "C:\\Program Files (x86)\\Winamp\\winamp.exe";
const std::string installed = "C:\\Program Files\\Winamp\\winamp.exe";

// Registry text is normally stored with its terminator counted in the data, so "C:\Winamp" becomes
// 10 bytes, not 9. Cases that leave Sz out test data that ends without one.
std::string Sz(const std::string& text) {
    return text + '\0';
}

struct LaunchCase {
    const char* what;
    // The order here is no order of preference: one case lists the machine's value before the
    // user's and still expects the user's path.
    std::vector<sim::RegistryValue> registry;
    // A path missing from this list does not exist in the world, so a registration pointing to it
    // is passed over. A folder exists through a file listed below it, as in "C:\Winamp.exe\x".
    std::vector<std::string> files;
    std::string startedFile;  // empty: nothing started, the launch-failure box
};

// Type and data are given separately, so a case can pair REG_DWORD with four raw bytes, or REG_SZ
// with text that lacks its terminator.
const sim::RegistryValue UserValue(DWORD type, const std::string& data) {
    return {HKEY_CURRENT_USER, sim::appPathsKey, "", type, data};
}
const sim::RegistryValue MachineValue(DWORD type, const std::string& data) {
    return {HKEY_LOCAL_MACHINE, sim::appPathsKey, "", type, data};
}

TEST_F(Launch, OpenWinAmpStartsTheRegisteredOrInstalledPlayerOnly) {
    // Most refused paths are also listed as files, so that the refusal comes from the rule and not
    // from a missing file. The full-length case has 3 + 253 + 4 = 260 characters, which leaves no
    // room for a terminator within the 260 of MAX_PATH. A refused registration doesn't end the
    // search: with a batch file registered, the installed program is still started.
    const LaunchCase cases[] = {
        {"registered for the user", {UserValue(REG_SZ, Sz(registered))}, {registered}, registered},
        {"registered for the machine", {MachineValue(REG_SZ, Sz(machine))}, {machine}, machine},
        {"the user's registration first",
         {MachineValue(REG_SZ, Sz(machine)), UserValue(REG_SZ, Sz(registered))},
         {registered, machine},
         registered},
        {"quoted", {UserValue(REG_SZ, Sz("\"" + x86Installed + "\""))}, {x86Installed}, x86Installed},
        {"expandable", {MachineValue(REG_EXPAND_SZ, Sz("%ProgramFiles%\\Winamp\\winamp.exe"))}, {installed}, installed},
        {"expandable and quoted",
         {UserValue(REG_EXPAND_SZ, Sz("\"%ProgramFiles(x86)%\\Winamp\\winamp.exe\""))},
         {x86Installed},
         x86Installed},
        {"stored without its zero byte", {UserValue(REG_SZ, registered)}, {registered}, registered},
        {"the user's program is gone",
         {UserValue(REG_SZ, Sz(registered)), MachineValue(REG_SZ, Sz(machine))},
         {machine},
         machine},
        {"a bare name would be searched for", {UserValue(REG_SZ, Sz("winamp.exe"))}, {"winamp.exe"}, ""},
        {"a path relative to the drive's current directory",
         {UserValue(REG_SZ, Sz("C:winamp.exe"))},
         {"C:winamp.exe"},
         ""},
        {"not a text", {UserValue(4 /* REG_DWORD */, std::string("\x01\x00\x00\x00", 4))}, {}, ""},
        {"an unclosed quote", {UserValue(REG_SZ, Sz("\"" + registered))}, {registered}, ""},
        {"longer than a path can be", {UserValue(REG_SZ, Sz("C:\\" + std::string(300, 'w') + ".exe"))}, {}, ""},
        {"a path's full length with no zero byte",
         {UserValue(REG_SZ, "C:\\" + std::string(253, 'w') + ".exe")},
         {"C:\\" + std::string(253, 'w') + ".exe"},
         ""},
        {"a folder of that name", {UserValue(REG_SZ, Sz("C:\\Winamp"))}, {"C:\\Winamp\\winamp.exe"}, ""},
        // Only a program: the shell would run any other file through its file type's association.
        {"a batch file", {UserValue(REG_SZ, Sz("C:\\Winamp\\winamp.bat"))}, {"C:\\Winamp\\winamp.bat"}, ""},
        {"a script after the program's name",
         {UserValue(REG_SZ, Sz("C:\\Winamp\\winamp.exe.cmd"))},
         {"C:\\Winamp\\winamp.exe.cmd"},
         ""},
        {"a name with no suffix", {UserValue(REG_SZ, Sz("C:\\Winamp\\winamp"))}, {"C:\\Winamp\\winamp"}, ""},
        {"a folder ending in .exe", {UserValue(REG_SZ, Sz("C:\\Winamp.exe"))}, {"C:\\Winamp.exe\\x"}, ""},
        {"the suffix in capitals",
         {UserValue(REG_SZ, Sz("C:\\WINAMP\\WINAMP.EXE"))},
         {"C:\\WINAMP\\WINAMP.EXE"},
         "C:\\WINAMP\\WINAMP.EXE"},
        {"the suffix in mixed case",
         {UserValue(REG_SZ, Sz("C:\\Winamp\\Winamp.eXe"))},
         {"C:\\Winamp\\Winamp.eXe"},
         "C:\\Winamp\\Winamp.eXe"},
        {"a batch file registered, the program installed",
         {MachineValue(REG_SZ, Sz("C:\\Winamp\\winamp.bat"))},
         {"C:\\Winamp\\winamp.bat", installed},
         installed},
        {"installed in the 32-bit program files", {}, {x86Installed, installed}, x86Installed},
        {"installed in the program files", {}, {installed}, installed},
        {"nowhere", {}, {}, ""},
    };
    for (const LaunchCase& c : cases) {
        SCOPED_TRACE(c.what);
        // Without a fresh world, requests and boxes of earlier cases would add up and break the
        // counts of one below.
        sim::Reset();
        world.registry = c.registry;
        world.files = c.files;
        // The expandable cases need these variables: "%ProgramFiles%\Winamp\winamp.exe" has to
        // become the installed path, although the name is written here in capitals.
        world.environment = {{"PROGRAMFILES", "C:\\Program Files"}, {"PROGRAMFILES(X86)", "C:\\Program Files (x86)"}};
        world.programFilesFolder = "C:\\Program Files";
        world.programFilesX86Folder = "C:\\Program Files (x86)";
        // A known text goes in first, so that Unchanged can tell whether the procedure wrote to
        // the host's buffer.
        Fill(buffer, "script text");
        EXPECT_EQ(Continue, CallProcedure(OpenWinAmp, owner, buffer));
        EXPECT_TRUE(Unchanged(buffer));
        // Checked before the two outcomes part, so a key left open on a refused registration fails
        // the case as well.
        EXPECT_EQ(0, world.openRegistryKeys);
        if (c.startedFile.empty()) {
            EXPECT_TRUE(world.shellRequests.empty());
            EXPECT_TRUE(ErrorBoxes(launchFailureMessage, 1, owner));
            continue;
        }
        // The assertion ends the test when the count is wrong, because the next line would
        // otherwise read an element that isn't there.
        ASSERT_EQ(1u, world.shellRequests.size());
        const sim::ShellRequest& request = world.shellRequests[0];
        // The comparison is exact: quotes must be gone and variables expanded, while capitals stay
        // as registered.
        EXPECT_EQ(c.startedFile, request.file);
        EXPECT_EQ(owner, request.parent);
        EXPECT_EQ("open", request.verb);
        EXPECT_EQ("", request.parameters);
        EXPECT_EQ("", request.directory);
        EXPECT_EQ(SW_SHOWNORMAL, request.showCommand);
        EXPECT_TRUE(world.boxes.empty());
    }
}

// Unlike the table test, this one sets neither the environment nor the program files folders, so
// the registration alone has to lead to the start.
TEST_F(Launch, OpenWinAmpWithoutAProgramFilesFolderStillTakesTheRegistration) {
    world.registry = {MachineValue(REG_SZ, Sz(machine))};
    world.files = {machine};
    EXPECT_EQ(Continue, CallProcedure(OpenWinAmp, owner, buffer));
    ASSERT_EQ(1u, world.shellRequests.size());
    EXPECT_EQ(machine, world.shellRequests[0].file);
}

// The player is a 32-bit program: its installer registers it in the 32-bit view of the
// machine's keys, which both builds of the library must read; the 64-bit view is another
// key altogether.
TEST_F(Launch, BothBuildsReadTheRegistrationFromThe32BitView) {
    for (bool library64 : {false, true}) {
        for (int view : {32, 64}) {
            SCOPED_TRACE(std::string(library64 ? "64" : "32") + "-bit library, registered in the " +
                         std::to_string(view) + "-bit view");
            sim::Reset();
            // Only 64-bit Windows keeps two views of the machine's software keys, so this is set
            // for both builds of the library.
            world.windowsIs64Bit = true;
            world.libraryIs64Bit = library64;
            sim::RegistryValue value = MachineValue(REG_SZ, Sz(machine));
            value.view = view;
            world.registry = {value};
            // The file exists whichever view holds the value, so only the view decides between a
            // start and the failure box.
            world.files = {machine};
            EXPECT_EQ(Continue, CallProcedure(OpenWinAmp, owner, buffer));
            if (view == 32) {
                ASSERT_EQ(1u, world.shellRequests.size());
                EXPECT_EQ(machine, world.shellRequests[0].file);
                EXPECT_TRUE(world.boxes.empty());
            } else {
                EXPECT_TRUE(world.shellRequests.empty());
                EXPECT_TRUE(ErrorBoxes(launchFailureMessage, 1, owner));
            }
            EXPECT_EQ(0, world.openRegistryKeys);
        }
    }
}

}  // namespace
