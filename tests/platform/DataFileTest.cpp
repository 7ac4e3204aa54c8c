// The one rule that names data files on every system (platform/DataFile.h).
#include <gtest/gtest.h>

#include "platform/DataFile.h"

namespace {

TEST(DataFilePath, OneRuleForEverySystem) {
    struct Case {
        const char* name;
        char separator;
        const char* path;
    };
    // A relative name goes after the folder with either kind of slash turned into the separator:
    // "SKINS/atom1.clp" with a backslash gives C:\g\SKINS\atom1.clp. A name that starts with a
    // slash, a backslash or a drive letter comes back unchanged, and an empty name gives the
    // folder alone.
    for (const Case c :
         {Case{"CLP\\def_btn.clp", '/', "/data/CLP/def_btn.clp"},
          Case{"CLP\\def_btn.clp", '\\', "C:\\g\\CLP\\def_btn.clp"},
          Case{"SKINS/atom1.clp", '\\', "C:\\g\\SKINS\\atom1.clp"}, Case{"/opt/x.clp", '/', "/opt/x.clp"},
          Case{"/opt/x.clp", '\\', "/opt/x.clp"}, Case{"\\x.clp", '\\', "\\x.clp"},
          Case{"\\\\server\\x.clp", '/', "\\\\server\\x.clp"}, Case{"D:x.clp", '/', "D:x.clp"},
          Case{"", '/', "/data/"}}) {
        const char* folder = c.separator == '/' ? "/data/" : "C:\\g\\";
        EXPECT_EQ(gw::platform::DataFilePath(folder, c.name, c.separator), c.path) << c.name;
    }
}

}  // namespace
