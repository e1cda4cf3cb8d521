// The DOS names host files are shown under: the same aliases in every folder
// and history below, whether a folder is small or very large, and never one
// alias for two files.
#include <algorithm>
#include <cstdio>
#include <random>
#include <unordered_map>
#include <unordered_set>

#include "frakt/base/cp437.h"
#include "pc/dos/dos.h"
#include "pc/dos/dos_fixture.h"

namespace dos_test {
namespace {

// The naming as it was first written, one folder read as a whole at every
// look-up, aliases found by trying "~1", "~2", ... in turn: slow in a large
// folder, but plain enough to trust. The DOS must give the same names.
// (Two rules came later: a file named like a DOS device gets an alias, and
// the DOS name of a name that went is kept for it: no other name gets it as
// an alias, nor as a name of its own when it was an alias.)
class OracleFolder {
public:
    // The DOS name of every host name, after the folder was seen holding
    // exactly these names.
    std::map<std::string, std::string> names_for(const std::vector<std::string>& host_names) {
        std::unordered_set<std::string> present;
        for (const auto& h : host_names)
            if (!h.empty() && h[0] != '.') present.insert(h);
        for (auto it = by_host_.begin(); it != by_host_.end();) {
            if (present.count(it->first)) {
                ++it;
            } else {
                used_.erase(it->second);
                gone_[it->second] = {it->first, it->second != own_name(it->first)};
                it = by_host_.erase(it);
            }
        }
        std::vector<std::string> fresh;
        for (const auto& h : present)
            if (!by_host_.count(h)) fresh.push_back(h);
        std::sort(fresh.begin(), fresh.end());
        std::vector<std::string> need_alias;
        for (const auto& h : fresh) {
            std::string own = own_name(h);
            auto g = gone_.find(own);
            const bool another_alias = g != gone_.end() && g->second.alias && g->second.host != h;
            if (!own.empty() && !used_.count(own) && !another_alias) {
                by_host_.emplace(h, own);
                used_.insert(own);
            } else {
                need_alias.push_back(h);
            }
        }
        for (const auto& h : need_alias) {
            std::string alias = make_alias(h);
            by_host_.emplace(h, alias);
            used_.insert(alias);
        }
        return std::map<std::string, std::string>(by_host_.begin(), by_host_.end());
    }

private:
    static std::string own_name(const std::string& host) {
        std::string cp = utf8_to_cp437(host);
        if (cp.empty() || cp437_to_utf8(cp) != host) return {};
        std::string out;
        if (!dos_parse_name(cp, false, out)) return {};
        std::string upper;
        for (char c : cp) upper += static_cast<char>(dos_upcase(static_cast<uint8_t>(c)));
        if (is_device(out)) return {};  // the one rule added since: a device's name is no file's
        return out == upper ? out : std::string();
    }
    static bool is_device(const std::string& name) {
        const std::string stem = name.substr(0, name.find('.'));
        for (const char* d : {"CON", "PRN", "AUX", "NUL", "COM1", "COM2", "COM3", "COM4", "LPT1", "LPT2", "LPT3"})
            if (stem == d) return true;
        return false;
    }
    std::string make_alias(const std::string& host) const {
        std::string cp = utf8_to_cp437(host, '_');
        std::size_t dot = cp.rfind('.');
        std::string raw_stem = cp, raw_ext;
        if (dot != std::string::npos && dot > 0) {
            raw_stem = cp.substr(0, dot);
            raw_ext = cp.substr(dot + 1);
        }
        auto clean = [](const std::string& raw, std::size_t max) {
            std::string s;
            for (char ch : raw) {
                uint8_t c = static_cast<uint8_t>(ch);
                if (c == ' ' || c == '.') continue;
                c = dos_upcase(c);
                s += dos_name_char(c) ? static_cast<char>(c) : '_';
                if (s.size() == max) break;
            }
            return s;
        };
        std::string stem = clean(raw_stem, 8), ext = clean(raw_ext, 3);
        if (stem.empty()) stem = "_";
        for (unsigned n = 1;; ++n) {
            std::string suffix = "~" + std::to_string(n);
            std::string name = stem.substr(0, 8 - suffix.size()) + suffix;
            if (!ext.empty()) name += "." + ext;
            auto g = gone_.find(name);
            if (!used_.count(name) && (g == gone_.end() || g->second.host == host)) return name;
        }
    }

    struct Gone {
        std::string host;
        bool alias;
    };
    std::unordered_map<std::string, std::string> by_host_;
    std::unordered_set<std::string> used_;
    std::unordered_map<std::string, Gone> gone_;
};

class DosNames : public DosTest {
protected:
    // Every entry as "DOS=host": each file holds its own host name.
    std::string listing() {
        std::string out;
        for (const auto& e : find("*.*", 0x10)) {
            if (e.attr & 0x10) {
                out += e.name + "=<dir> ";
                continue;
            }
            out += e.name + "=" + slurp(e.name.c_str()) + " ";
        }
        return out;
    }
    void mk(const std::string& host) { put(c / host, host); }
    // The folder's names as the DOS lists them, host name to DOS name.
    std::map<std::string, std::string> dos_names() {
        std::map<std::string, std::string> out;
        for (const auto& e : find("*.*", 0x10)) out[slurp(e.name.c_str())] = e.name;
        return out;
    }
    static std::string numbered(const char* format, int i) {
        char b[64];
        std::snprintf(b, sizeof b, format, i);
        return b;
    }
};

TEST_F(DosNames, AliasesOfAFolderSeenAtOnce) {
    struct Case {
        const char* name;
        std::vector<std::string> hosts;
        std::vector<std::string> folders;
        const char* listing;
    };
    std::vector<std::string> shared;
    for (int i = 0; i < 25; ++i) shared.push_back(numbered("bildserie_%02d.dat", i));
    for (const char* h : {"bildse~1.dat", "bildse~3.dat", "BILDSERIE.TXT", "bildserie", "BildSerie.dat", "bild.dat"})
        shared.push_back(h);
    std::vector<std::string> overflow;
    for (int i = 0; i < 105; ++i) overflow.push_back(numbered("overflow_%03d.txt", i));
    for (const char* h : {"overfl~4.txt", "OVERF~10.TXT", "overflow"}) overflow.push_back(h);
    const Case cases[] = {
        {"SharedPrefix", shared, {},
        "BILD.DAT=bild.dat BILDSE~1=bildserie BILDSE~1.DAT=bildse~1.dat "
        "BILDSE~1.TXT=BILDSERIE.TXT BILDSE~2.DAT=BildSerie.dat "
        "BILDSE~3.DAT=bildse~3.dat BILDSE~4.DAT=bildserie_00.dat "
        "BILDSE~5.DAT=bildserie_01.dat BILDSE~6.DAT=bildserie_02.dat "
        "BILDSE~7.DAT=bildserie_03.dat BILDSE~8.DAT=bildserie_04.dat "
        "BILDSE~9.DAT=bildserie_05.dat BILDS~10.DAT=bildserie_06.dat "
        "BILDS~11.DAT=bildserie_07.dat BILDS~12.DAT=bildserie_08.dat "
        "BILDS~13.DAT=bildserie_09.dat BILDS~14.DAT=bildserie_10.dat "
        "BILDS~15.DAT=bildserie_11.dat BILDS~16.DAT=bildserie_12.dat "
        "BILDS~17.DAT=bildserie_13.dat BILDS~18.DAT=bildserie_14.dat "
        "BILDS~19.DAT=bildserie_15.dat BILDS~20.DAT=bildserie_16.dat "
        "BILDS~21.DAT=bildserie_17.dat BILDS~22.DAT=bildserie_18.dat "
        "BILDS~23.DAT=bildserie_19.dat BILDS~24.DAT=bildserie_20.dat "
        "BILDS~25.DAT=bildserie_21.dat BILDS~26.DAT=bildserie_22.dat "
        "BILDS~27.DAT=bildserie_23.dat BILDS~28.DAT=bildserie_24.dat "},
        {"PastNineAndNinetyNine", overflow, {},
        "OVERFLOW=overflow OVERFL~1.TXT=overflow_000.txt "
        "OVERFL~2.TXT=overflow_001.txt OVERFL~3.TXT=overflow_002.txt "
        "OVERFL~4.TXT=overfl~4.txt OVERFL~5.TXT=overflow_003.txt "
        "OVERFL~6.TXT=overflow_004.txt OVERFL~7.TXT=overflow_005.txt "
        "OVERFL~8.TXT=overflow_006.txt OVERFL~9.TXT=overflow_007.txt "
        "OVERF~10.TXT=OVERF~10.TXT OVERF~11.TXT=overflow_008.txt "
        "OVERF~12.TXT=overflow_009.txt OVERF~13.TXT=overflow_010.txt "
        "OVERF~14.TXT=overflow_011.txt OVERF~15.TXT=overflow_012.txt "
        "OVERF~16.TXT=overflow_013.txt OVERF~17.TXT=overflow_014.txt "
        "OVERF~18.TXT=overflow_015.txt OVERF~19.TXT=overflow_016.txt "
        "OVERF~20.TXT=overflow_017.txt OVERF~21.TXT=overflow_018.txt "
        "OVERF~22.TXT=overflow_019.txt OVERF~23.TXT=overflow_020.txt "
        "OVERF~24.TXT=overflow_021.txt OVERF~25.TXT=overflow_022.txt "
        "OVERF~26.TXT=overflow_023.txt OVERF~27.TXT=overflow_024.txt "
        "OVERF~28.TXT=overflow_025.txt OVERF~29.TXT=overflow_026.txt "
        "OVERF~30.TXT=overflow_027.txt OVERF~31.TXT=overflow_028.txt "
        "OVERF~32.TXT=overflow_029.txt OVERF~33.TXT=overflow_030.txt "
        "OVERF~34.TXT=overflow_031.txt OVERF~35.TXT=overflow_032.txt "
        "OVERF~36.TXT=overflow_033.txt OVERF~37.TXT=overflow_034.txt "
        "OVERF~38.TXT=overflow_035.txt OVERF~39.TXT=overflow_036.txt "
        "OVERF~40.TXT=overflow_037.txt OVERF~41.TXT=overflow_038.txt "
        "OVERF~42.TXT=overflow_039.txt OVERF~43.TXT=overflow_040.txt "
        "OVERF~44.TXT=overflow_041.txt OVERF~45.TXT=overflow_042.txt "
        "OVERF~46.TXT=overflow_043.txt OVERF~47.TXT=overflow_044.txt "
        "OVERF~48.TXT=overflow_045.txt OVERF~49.TXT=overflow_046.txt "
        "OVERF~50.TXT=overflow_047.txt OVERF~51.TXT=overflow_048.txt "
        "OVERF~52.TXT=overflow_049.txt OVERF~53.TXT=overflow_050.txt "
        "OVERF~54.TXT=overflow_051.txt OVERF~55.TXT=overflow_052.txt "
        "OVERF~56.TXT=overflow_053.txt OVERF~57.TXT=overflow_054.txt "
        "OVERF~58.TXT=overflow_055.txt OVERF~59.TXT=overflow_056.txt "
        "OVERF~60.TXT=overflow_057.txt OVERF~61.TXT=overflow_058.txt "
        "OVERF~62.TXT=overflow_059.txt OVERF~63.TXT=overflow_060.txt "
        "OVERF~64.TXT=overflow_061.txt OVERF~65.TXT=overflow_062.txt "
        "OVERF~66.TXT=overflow_063.txt OVERF~67.TXT=overflow_064.txt "
        "OVERF~68.TXT=overflow_065.txt OVERF~69.TXT=overflow_066.txt "
        "OVERF~70.TXT=overflow_067.txt OVERF~71.TXT=overflow_068.txt "
        "OVERF~72.TXT=overflow_069.txt OVERF~73.TXT=overflow_070.txt "
        "OVERF~74.TXT=overflow_071.txt OVERF~75.TXT=overflow_072.txt "
        "OVERF~76.TXT=overflow_073.txt OVERF~77.TXT=overflow_074.txt "
        "OVERF~78.TXT=overflow_075.txt OVERF~79.TXT=overflow_076.txt "
        "OVERF~80.TXT=overflow_077.txt OVERF~81.TXT=overflow_078.txt "
        "OVERF~82.TXT=overflow_079.txt OVERF~83.TXT=overflow_080.txt "
        "OVERF~84.TXT=overflow_081.txt OVERF~85.TXT=overflow_082.txt "
        "OVERF~86.TXT=overflow_083.txt OVERF~87.TXT=overflow_084.txt "
        "OVERF~88.TXT=overflow_085.txt OVERF~89.TXT=overflow_086.txt "
        "OVERF~90.TXT=overflow_087.txt OVERF~91.TXT=overflow_088.txt "
        "OVERF~92.TXT=overflow_089.txt OVERF~93.TXT=overflow_090.txt "
        "OVERF~94.TXT=overflow_091.txt OVERF~95.TXT=overflow_092.txt "
        "OVERF~96.TXT=overflow_093.txt OVERF~97.TXT=overflow_094.txt "
        "OVERF~98.TXT=overflow_095.txt OVERF~99.TXT=overflow_096.txt "
        "OVER~100.TXT=overflow_097.txt OVER~101.TXT=overflow_098.txt "
        "OVER~102.TXT=overflow_099.txt OVER~103.TXT=overflow_100.txt "
        "OVER~104.TXT=overflow_101.txt OVER~105.TXT=overflow_102.txt "
        "OVER~106.TXT=overflow_103.txt OVER~107.TXT=overflow_104.txt "},
        {"OwnNamesCaseAndBadCharacters",
         {"README.TXT", "readme.txt", "Readme.Txt", "a.b", "name.", "x y.dat", "a+b.dat", "ÄPFEL.DAT",
          "äpfel.dat", "grüße.txt", "日本.txt", "a.b.c", "verylongextension.html", "-", "~1", "noext_longname",
          "UPPER", "lower", "MiXeD", "x.ab", "x.abcd", ".hidden", "..dots", "space .dat", "tab\tx", "ÿ",
          "semi;colon", "é.é", "trail.dot.", "x.y z", "[x].dat", "ß"},
         {"Long Folder", "sub"},
        "-=- A.B=a.b AB~1.C=a.b.c A_B~1.DAT=a+b.dat GR\x9A\xE1" "E.TXT=gr\xC3\xBC\xC3\x9F" "e.txt "
        "LONGFO~1=<dir> LOWER=lower MIXED=MiXeD NAME~1=name. "
        "NOEXT_~1=noext_longname README.TXT=README.TXT README~1.TXT=Readme.Txt "
        "README~2.TXT=readme.txt SEMI_C~1=semi;colon SPACE~1.DAT=space .dat "
        "SUB=<dir> TAB_X~1=tab\tx TRAILD~1=trail.dot. UPPER=UPPER "
        "VERYLO~1.HTM=verylongextension.html X.AB=x.ab XY~1.DAT=x y.dat "
        "X~1.ABC=x.abcd X~1.YZ=x.y z _X_~1.DAT=[x].dat __~1.TXT=\xE6\x97\xA5\xE6\x9C\xAC.txt "
        "~1=~1 \x8EPFEL.DAT=\xC3\x84PFEL.DAT \x8EPFEL~1.DAT=\xC3\xA4pfel.dat \x90.\x90=\xC3\xA9.\xC3\xA9 \x98=\xC3\xBF \xE1=\xC3\x9F "},
    };
    for (const auto& k : cases) {
        SCOPED_TRACE(k.name);
        fs::remove_all(c);
        fs::create_directories(c);
        for (const auto& h : k.hosts) mk(h);
        for (const auto& d : k.folders) fs::create_directories(c / d);
        boot_ok();
        EXPECT_EQ(listing(), k.listing);
        pc_shutdown();
    }
}

// A name keeps its alias while it exists; a name that goes keeps it for the
// rest of the run: the next new names are numbered on, and the same name
// coming back gets its alias again.
TEST_F(DosNames, AliasesOverAFoldersHistory) {
    for (int i = 1; i <= 5; ++i) mk("along_name_" + std::to_string(i) + ".dat");
    boot_ok();
    EXPECT_EQ(listing(),
        "ALONG_~1.DAT=along_name_1.dat ALONG_~2.DAT=along_name_2.dat "
        "ALONG_~3.DAT=along_name_3.dat ALONG_~4.DAT=along_name_4.dat "
        "ALONG_~5.DAT=along_name_5.dat ");
    fs::remove(c / "along_name_2.dat");
    mk("along_name_0.dat");
    mk("along_name_9.dat");
    EXPECT_EQ(listing(),
        "ALONG_~1.DAT=along_name_1.dat ALONG_~3.DAT=along_name_3.dat "
        "ALONG_~4.DAT=along_name_4.dat ALONG_~5.DAT=along_name_5.dat "
        "ALONG_~6.DAT=along_name_0.dat ALONG_~7.DAT=along_name_9.dat ");
    mk("along_name_2.dat");
    int h = create("ALONG_~8.DAT");  // a valid name that looks like an alias
    write(h, "own", 3);
    close(h);
    mk("along_name_x.dat");
    EXPECT_EQ(listing(),
        "ALONG_~1.DAT=along_name_1.dat ALONG_~2.DAT=along_name_2.dat "
        "ALONG_~3.DAT=along_name_3.dat ALONG_~4.DAT=along_name_4.dat "
        "ALONG_~5.DAT=along_name_5.dat ALONG_~6.DAT=along_name_0.dat "
        "ALONG_~7.DAT=along_name_9.dat ALONG_~8.DAT=own ALONG_~9.DAT=along_name_x.dat ");
    EXPECT_EQ(rename("ALONG_~1.DAT", "SHORT.DAT"), 0);
    mk("along_name_y.dat");
    EXPECT_EQ(remove("ALONG_~3.DAT"), 0);
    mk("along_name_z.dat");
    mk("along_~3.dat");  // named like an alias that went
    EXPECT_EQ(listing(),
        "ALONG_~2.DAT=along_name_2.dat ALONG_~4.DAT=along_name_4.dat "
        "ALONG_~5.DAT=along_name_5.dat ALONG_~6.DAT=along_name_0.dat "
        "ALONG_~7.DAT=along_name_9.dat ALONG_~8.DAT=own ALONG_~9.DAT=along_name_x.dat "
        "ALONG~10.DAT=along_name_y.dat ALONG~11.DAT=along_name_z.dat ALONG~12.DAT=along_~3.dat "
        "SHORT.DAT=along_name_1.dat ");
}

// A listed alias never comes to mean another file: the alias of a name that
// went is kept for that name for the rest of the run. Another file that
// appears (even one named like the alias) gets one of its own; the same
// name coming back gets its alias again; a name the program itself creates
// is its own.
TEST_F(DosNames, AnAliasNeverComesToMeanAnotherFile) {
    mk("bild a.dat");
    fs::create_directories(c / "my pics");
    boot_ok();
    EXPECT_EQ(listing(), "BILDA~1.DAT=bild a.dat MYPICS~1=<dir> ");
    fs::remove(c / "bild a.dat");
    mk("bil da.dat");
    EXPECT_EQ(slurp("BILDA~1.DAT"), "<error 2>") << "the listed entry no longer loads anything";
    EXPECT_EQ(listing(), "BILDA~2.DAT=bil da.dat MYPICS~1=<dir> ");
    fs::remove(c / "my pics");
    fs::create_directories(c / "m ypics");
    EXPECT_EQ(names("*.*", 0x10), (std::set<std::string>{"BILDA~2.DAT", "MYPICS~2"}));
    EXPECT_EQ(chdir("MYPICS~1"), 3);

    mk("bilda~1.dat");  // a host name that is the alias itself
    EXPECT_EQ(listing(), "BILDA~2.DAT=bil da.dat BILDA~~1.DAT=bilda~1.dat MYPICS~2=<dir> ");
    mk("bild a.dat");  // back again
    EXPECT_EQ(listing(), "BILDA~1.DAT=bild a.dat BILDA~2.DAT=bil da.dat BILDA~~1.DAT=bilda~1.dat MYPICS~2=<dir> ");

    // Gone through the DOS's own delete and rename alike.
    EXPECT_EQ(remove("BILDA~1.DAT"), 0);
    EXPECT_EQ(rename("BILDA~2.DAT", "NEU.DAT"), 0);
    mk("bild b.dat");
    EXPECT_EQ(listing(), "BILDA~~1.DAT=bilda~1.dat BILDB~1.DAT=bild b.dat MYPICS~2=<dir> NEU.DAT=bil da.dat ");
    // The program asks for a gone alias itself: a new file of its own.
    int h = create("BILDA~2.DAT");
    ASSERT_GE(h, 0);
    write(h, "mine", 4);
    close(h);
    EXPECT_EQ(slurp("BILDA~2.DAT"), "mine");
    EXPECT_EQ(get(c / "bilda~2.dat"), "mine");
}

std::string differences(const std::map<std::string, std::string>& got, const std::map<std::string, std::string>& want) {
    std::string out;
    for (const auto& [host, dos] : got) {
        auto it = want.find(host);
        if (it == want.end()) out += host + ": " + dos + " not wanted\n";
        else if (it->second != dos) out += host + ": " + dos + " instead of " + it->second + "\n";
    }
    for (const auto& [host, dos] : want)
        if (!got.count(host)) out += host + ": missing, wanted " + dos + "\n";
    return out;
}

// A file the program creates has its name from the start: a host file of
// the same letters that appears before the next listing gets the alias.
TEST_F(DosNames, AFileTheProgramCreatesKeepsItsName) {
    boot_ok();
    int h = create("NEWFILE.DAT");
    write(h, "newfile.dat", 11);
    close(h);
    mk("NEWFILE.DAT");
    mk("newfile.dat.bak");
    EXPECT_EQ(listing(), "NEWFILE.DAT=newfile.dat NEWFIL~1.BAK=newfile.dat.bak NEWFIL~1.DAT=NEWFILE.DAT ");
}

// Random folders and histories, many names on few stems: the DOS names are
// the oracle's, and no two files share one.
TEST_F(DosNames, AliasesAreTheOraclesOverRandomHistories) {
    const char* stems[] = {"bildserie", "Bild", "bild", "BILDSE", "a", "x y", "grüße", "über", "con", "Nul",
                           "lpt1", "com3", "readme", "long file name", "a+b", "日本", "~1", "bildse~1", "-x-"};
    const char* exts[] = {"", ".dat", ".DAT", ".Dat", ".txt", ".html", ".d", ".tar.gz", ".", ".ab c"};
    std::mt19937 rng(12345);
    auto pick = [&rng](std::size_t n) { return static_cast<std::size_t>(rng() % n); };
    auto random_name = [&] {
        std::string n = stems[pick(std::size(stems))];
        if (pick(3)) n += std::to_string(pick(40));
        return n + exts[pick(std::size(exts))];
    };
    boot_ok();
    OracleFolder oracle;
    std::set<std::string> hosts;
    for (int step = 0; step < 40; ++step) {
        SCOPED_TRACE("step " + std::to_string(step));
        const int adds = step == 0 ? 300 : static_cast<int>(pick(30));
        for (int i = 0; i < adds; ++i) {
            std::string n = random_name();
            if (hosts.insert(n).second) mk(n);
        }
        for (int i = static_cast<int>(pick(10)); i > 0 && !hosts.empty(); --i) {
            auto it = std::next(hosts.begin(), static_cast<long>(pick(hosts.size())));
            fs::remove(c / *it);
            hosts.erase(it);
        }
        auto want = oracle.names_for(std::vector<std::string>(hosts.begin(), hosts.end()));
        auto got = dos_names();
        ASSERT_EQ(got, want) << differences(got, want);
        ASSERT_EQ(got.size(), hosts.size()) << "every file has a name of its own";

        // The DOS's own changes: a file deleted, one renamed, one created.
        if (hosts.size() < 3) continue;
        auto nth = [&](std::size_t i) { return std::next(got.begin(), static_cast<long>(i)); };
        auto gone = nth(pick(got.size()));
        ASSERT_EQ(remove(gone->second.c_str()), 0) << gone->second;
        hosts.erase(gone->first);
        got.erase(gone);
        auto moved = nth(pick(got.size()));
        const std::string to = "R" + std::to_string(step) + ".DAT", made = "N" + std::to_string(step);
        ASSERT_EQ(rename(moved->second.c_str(), to.c_str()), 0) << moved->second;
        hosts.erase(moved->first);
        const std::string moved_host = "r" + std::to_string(step) + ".dat";
        ASSERT_EQ(get(c / moved_host), moved->first);
        put(c / moved_host, moved_host);  // names itself again
        hosts.insert(moved_host);
        int h = create(made.c_str());
        ASSERT_GE(h, 0);
        const std::string made_host = "n" + std::to_string(step);
        write(h, made_host.data(), static_cast<uint16_t>(made_host.size()));
        close(h);
        hosts.insert(made_host);
        want = oracle.names_for(std::vector<std::string>(hosts.begin(), hosts.end()));
        EXPECT_EQ(want.at(moved_host), to);
        got = dos_names();
        ASSERT_EQ(got, want) << differences(got, want);
    }
}

// A large folder of one stem, as the oracle names it.
TEST_F(DosNames, ThousandsOfAliasesOfOneStem) {
    std::vector<std::string> hosts;
    for (int i = 0; i < 3000; ++i) hosts.push_back(numbered("bildserie_%05d.dat", i));
    for (const char* h : {"bildse~1.dat", "bilds~10.dat", "bild~100.dat", "bil~1000.dat", "BILDSE~5.DAT"})
        hosts.push_back(h);
    for (const auto& h : hosts) mk(h);
    boot_ok();
    OracleFolder oracle;
    const auto want = oracle.names_for(hosts);
    EXPECT_EQ(dos_names(), want);
    EXPECT_EQ(want.at("bildserie_02999.dat"), "BIL~3005.DAT");
}

}  // namespace
}  // namespace dos_test
