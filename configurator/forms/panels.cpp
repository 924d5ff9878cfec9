/*
 * Holds the fifteen screen panels as constant tables and hands them out by number. A panel is 24
 * rows of text with a list of input fields and a list of output positions, whose rows and columns
 * count from 1. Lists and text describe the same cells, so moving something in a row means
 * changing its entry too. PanelStore gathers the tables in the order of the panel numbers, and
 * panel() builds it on its first call. One row is not constant: passwordHelpRow makes it from a
 * build setting, and the store keeps that string for the password panel to point at.
 */
#include "configurator/forms/panels.h"

#include <string>

#include "build_settings.h"

namespace forms {
namespace {

// Each row is the 80 columns of one screen row as the screen shows it. Field cells hold the field
// marker and output positions start with the position marker; the editor writes over both.
// The last cell of row 24 is not part of a panel: displayPanel always blanks it.

// clang-format off
// Panel 0: title.
constexpr std::array<std::string_view, 24> kPanel0Rows = {{
    "                                                                                ",
    "               ▀▀    ▀▀   ▀▀▀▀▀▀▀  ▀▀▀▀▀▀▀▀  ▀▀     ▀▀    ▀▀▀                   ",
    "               ▀▀   ▀▀   ▀▀     ▀▀ ▀▀     ▀▀ ▀▀     ▀▀   ▀▀ ▀▀                  ",
    "               ▀▀  ▀▀    ▀▀     ▀▀ ▀▀     ▀▀ ▀▀     ▀▀  ▀▀   ▀▀                 ",
    "               ▀▀▀▀▀     ▀▀     ▀▀ ▀▀▀▀▀▀▀▀   ▀▀   ▀▀  ▀▀     ▀▀                ",
    "               ▀▀  ▀▀    ▀▀     ▀▀ ▀▀  ▀▀     ▀▀   ▀▀  ▀▀▀▀▀▀▀▀▀                ",
    "               ▀▀   ▀▀   ▀▀     ▀▀ ▀▀   ▀▀     ▀▀ ▀▀   ▀▀     ▀▀                ",
    "               ▀▀    ▀▀  ▀▀     ▀▀ ▀▀    ▀▀    ▀▀ ▀▀   ▀▀     ▀▀                ",
    "               ▀▀     ▀▀  ▀▀▀▀▀▀▀  ▀▀     ▀▀    ▀▀▀    ▀▀     ▀▀                ",
    "                                                                                ",
    "                                                                                ",
    "                                                                                ",
    "                                   K O R V A                                    ",
    "                                                                                ",
    "                                                                                ",
    "                               ( K O R V A )                                    ",
    "                                                                                ",
    "                        ╔═════════════════════════╗                             ",
    "                        ║ C O N F I G U R A T O R ║                             ",
    "                        ╚═════════════════════════╝                             ",
    "                                                                                ",
    "           Copyright KORVA. All rights reserved.     Version ∙                  ",
    "                                                     Service Level ∙∙∙∙         ",
    "To continue, press ENTER. ·                                                     ",
}};
// A field is its row, its first column and the column just behind its last one. Here that is
// column 27 alone, since 28 is already outside. The width of a field is therefore the third number
// less the second. When text in front of a marker grows or shrinks, both column numbers have to
// move with it, or the editor would work on the wrong cells.
constexpr PanelField kPanel0Fields[] = {
    {24, 27, 28},
};
// A position is only the row and column where output starts. It has no width, so the free cells
// behind it decide how long a text may be. Row 22 has one position, behind the word Version. Row
// 23 has four side by side, columns 68 to 71, and each is an entry with an index of its own, so
// four texts of one character fit there rather than one text of four.
constexpr PanelPosition kPanel0Positions[] = {
    {22, 62}, {23, 68}, {23, 69}, {23, 70}, {23, 71},
};

// Panel 1: configurator password.
constexpr std::array<std::string_view, 24> kPanel1Rows = {{
    "                   C O N F I G U R A T O R    P A S S W O R D                   ",
    "                                                                                ",
    "                                                                                ",
    "                                                                                ",
    "  The Configurator file is password protected.                                  ",
    "  Please enter the password.                                                    ",
    "                                                                                ",
    "                                                                                ",
    "    ╔═══════════════════════════╗                                               ",
    "    ║ PASSWORD: »»»»»»>········ ║  ∙                                            ",
    "    ╚═══════════════════════════╝                                               ",
    "                                                                                ",
    "                               ╔═══════════════════════════════════════════════╗",
    "                               ║               HELP INFORMATION                ║",
    "                               ║                                               ║",
    "                               ║ The password is provided for your protection. ║",
    "╔══════════════════════════╗   ║ If your KORVA system will have multiple users ║",
    "║      FUNCTION KEYS       ║   ║ defined, the password provides a level of     ║",
    "║                          ║   ║ security. If you have never changed your      ║",
    "║ F10 - Exit configurator. ║   ║ password, the default password is QUARTZ.     ║",
    "╚══════════════════════════╝   ╚═══════════════════════════════════════════════╝",
    "                                                                                ",
    "                                                                                ",
    "                                                                                ",
}};
// Columns 24 to 31 make eight characters, the same as the field on panel 4 where a new password is
// typed. Keep the two widths equal: if panel 4 took more characters than this one, a password set
// there could not be typed in here.
constexpr PanelField kPanel1Fields[] = {
    {10, 24, 32},
};
// Stands outside the box on purpose of layout: the field ends at column 31, column 32 is blank and
// column 33 is the frame. Output from column 36 on therefore leaves the frame whole, and the rest
// of row 10 is free up to column 80.
constexpr PanelPosition kPanel1Positions[] = {
    {10, 36},
};

// Panel 2: function menu.
constexpr std::array<std::string_view, 24> kPanel2Rows = {{
    "                         F U N C T I O N    M E N U                             ",
    "                                                                                ",
    "                                                                                ",
    "                                                                                ",
    "Type the number of the activity you want and press ENTER. ·                     ",
    "                                                                                ",
    "                                    ╔═════════════════════════════════════════╗ ",
    "╔══════════════════════════════════╗║            HELP INFORMATION             ║ ",
    "║ 1 Update SYSTEM configuration.   ║║                                         ║ ",
    "║                                  ║║ 1 Make changes to the SYSTEM file       ║ ",
    "║ 2 Update SYSTEM options.         ║║   names, terminal or printer addresses, ║ ",
    "║                                  ║║   or spool file parameters. Add/change  ║ ",
    "║ 3 Update USER configuration.     ║║   autolog USERID.                       ║ ",
    "║                                  ║║                                         ║ ",
    "║ 4 Update configurator PASSWORD.  ║║ 2 Add/Delete/Change SYSTEM OPTIONS such ║ ",
    "║                                  ║║   as K60 Processor Control Session.     ║ ",
    "║ 5 QUIT - do not update anything. ║║                                         ║ ",
    "║                                  ║║ 3 Add/Delete/Change USERIDs, minidisks, ║ ",
    "║ 6 END - save all updates.        ║║   and links.                            ║ ",
    "╚══════════════════════════════════╝║                                         ║ ",
    "                                    ║ 4 Change the Configurator Password.     ║ ",
    "                                    ║                                         ║ ",
    "                                    ║ 5-6 Exit from the Configurator.         ║ ",
    "                                    ╚═════════════════════════════════════════╝ ",
}};
// One column wide, so the answer is a single character, and the choices on the panel run from 1 to
// 6. The panel has no output positions, and its entry in PanelStore leaves that list empty.
constexpr PanelField kPanel2Fields[] = {
    {5, 59, 60},
};

// Panel 3: update system configuration.
constexpr std::array<std::string_view, 24> kPanel3Rows = {{
    "              U P D A T E    S Y S T E M    C O N F I G U R A T I O N           ",
    "                                                                                ",
    "    Make Change(s) then Press ENTER.       ╔═════════════════════════════════╗  ",
    "                                           ║         HELP/FUNCTION KEYS      ║  ",
    "╔════════════════════════════════════════╗ ║                                 ║  ",
    "║ Drive For:                             ║ ║ F1 - Help information.          ║  ",
    "║   1-SPOOL DIRECTORY ·  2-SPOOL FILES · ║ ║ F3 - Return to FUNCTION MENU    ║  ",
    "║   3-Maximum Number of SPOOL FILES  ··· ║ ║      without recording changes. ║  ",
    "╟────────────────────────────────────────╢ ╚═════════════════════════════════╝  ",
    "║ File Names for:                        ╚══════════════════════════════════╗   ",
    "║   4-CP/K60 Nucleus  ··············   5-CP I/O Services     ·············· ║   ",
    "║   6-Page Dataset    ··············   7-CP Message          ·············· ║   ",
    "║   8-Environment     ··············   9-PC/K60 Personality  ·············· ║   ",
    "╟───────────────────────────────────────────────────────────────────────────╢   ",
    "║ File Names for Remote 7245 Session                                        ║   ",
    "║   10-Terminal Value Specification Program ··············                  ║   ",
    "║   11-Terminal Emulation Program           ··············                  ║   ",
    "║   12-File Conversion Program              ··············                  ║   ",
    "╟───────────────────────────────────────────────────────────────────────────╢   ",
    "║   13-Printer Device Address  ···                                          ║   ",
    "║   14-Terminal Device Address ···                                          ║   ",
    "╟───────────────────────────────────────────────────────────────────────────╢   ",
    "║   15-Autolog ID if any (Optional)    ········                             ║   ",
    "╚═══════════════════════════════════════════════════════════════════════════╝   ",
}};
// The fifteen fields follow the numbers printed on the panel, so an index is the printed number
// less one. reportInvalidField shows the index plus one: for index 3, at row 11 and column 23, it
// says field 4, and the panel shows 4-CP/K60 Nucleus there. A new field must go in at its printed
// place, or the messages name the wrong line. Widths limit the input: three columns on row 8 stop
// at 999, the maximum quoted on the help panel, and fourteen columns just hold a drive letter, a
// colon and a name of 8 + 1 + 3 characters.
constexpr PanelField kPanel3Fields[] = {
    {7, 23, 24}, {7, 40, 41}, {8, 38, 41}, {11, 23, 37}, {11, 62, 76}, {12, 23, 37}, {12, 62, 76}, {13, 23, 37}, {13, 62, 76}, {16, 45, 59}, {17, 45, 59}, {18, 45, 59}, {20, 32, 35}, {21, 32, 35}, {23, 40, 48},
};

// Panel 4: update configurator password.
constexpr std::array<std::string_view, 24> kPanel4Rows = {{
    "          U P D A T E    C O N F I G U R A T O R    P A S S W O R D             ",
    "                                                                                ",
    "                                                                                ",
    "                                                                                ",
    "   Enter new password and press ENTER.                                          ",
    "                                                                                ",
    "╔══════════════════════════════════════╗  ╔════════════════════════════════════╗",
    "║  Enter New PASSWORD: »»»»»»>········ ║  ║          HELP INFORMATION          ║",
    "╚══════════════════════════════════════╝  ║                                    ║",
    "                                          ║ If this password is changed, the   ║",
    "                                          ║ configuration file will be locked  ║",
    "                                          ║ using this password. Subsequent    ║",
    "                                          ║ use of the Configurator will       ║",
    "                                          ║ require that you provide this      ║",
    "                                          ║ password just as you define it     ║",
    "                                          ║ here.                              ║",
    "                                          ║ If you enter a blank password      ║",
    "                                          ║ from this screen, the password     ║",
    "                                          ║ will not be changed.               ║",
    "                                          ╚════════════════════════════════════╝",
    "                                                                                ",
    "                                                                                ",
    "                                                                                ",
    "                                                                                ",
}};
// The label and its arrow fill the row up to column 30, and column 39 is the blank before the
// frame at 40. That leaves 39 - 31 = 8 characters. A wider field would first use up that blank and
// then write over the frame, and it would no longer match panel 1.
constexpr PanelField kPanel4Fields[] = {
    {8, 31, 39},
};

// Panel 5: user selection.
constexpr std::array<std::string_view, 24> kPanel5Rows = {{
    "                         U S E R    S E L E C T I O N                           ",
    "                                                                                ",
    "                                                                                ",
    "  To ADD a new user, make sure cursor is here ( · ) and press ENTER.            ",
    "                                                                                ",
    "                                                                                ",
    "╔═══════════════════════════════════════════╗                                   ",
    "║ To MODIFY or DELETE a user, place cursor  ║ ╔═══════════════════════════════╗ ",
    "║ next to that user and press ENTER.        ║ ║        HELP INFORMATION       ║ ",
    "╟───────────────────────────────────────────╢ ║                               ║ ",
    "║       · ∙              · ∙                ║ ║  Use this screen to add a new ║ ",
    "║       · ∙              · ∙                ║ ║  user or to select a user for ║ ",
    "║       · ∙              · ∙                ║ ║  modification or deletion.    ║ ",
    "║       · ∙              · ∙                ║ ╚═══════════════════════════════╝ ",
    "║       · ∙              · ∙                ║                                   ",
    "║       · ∙              · ∙                ║                                   ",
    "║       · ∙              · ∙                ║ ╔═══════════════════════════════╗ ",
    "║       · ∙              · ∙                ║ ║         FUNCTION KEYS         ║ ",
    "║       · ∙              · ∙                ║ ║                               ║ ",
    "║       · ∙              · ∙                ║ ║ F3 - Return to FUNCTION MENU. ║ ",
    "║                                           ║ ╚═══════════════════════════════╝ ",
    "╚═══════════════════════════════════════════╝                                   ",
    "                                                                                ",
    "                                                                                ",
}};
// Field 0 is the place for adding a user. Fields 1 to 20 stand beside the listed users, left then
// right, row by row. The user counted k from 0 has field k + 1, at row 11 + k / 2, column 9 for an
// even k and 26 for an odd one. For k = 7 that is field 8 at row 14, column 26. Because openPanel
// keeps the first fields of the list, this order also serves shorter lists: three users need four
// fields. The twenty places equal the limit quoted in kTooManyUsers.
constexpr PanelField kPanel5Fields[] = {
    {4, 49, 50}, {11, 9, 10}, {11, 26, 27}, {12, 9, 10}, {12, 26, 27}, {13, 9, 10}, {13, 26, 27}, {14, 9, 10}, {14, 26, 27}, {15, 9, 10}, {15, 26, 27}, {16, 9, 10}, {16, 26, 27}, {17, 9, 10}, {17, 26, 27}, {18, 9, 10}, {18, 26, 27}, {19, 9, 10}, {19, 26, 27}, {20, 9, 10}, {20, 26, 27},
};
// The add field has no position, so the indexes run one behind those of the fields: the user at
// field k + 1 is shown at position k. Position 7, at row 14 and column 28, goes with field 8, two
// columns to its left. Three users thus need four fields but three positions. A name in the left
// half has columns 11 to 25 to itself before it would run into the field at column 26.
constexpr PanelPosition kPanel5Positions[] = {
    {11, 11}, {11, 28}, {12, 11}, {12, 28}, {13, 11}, {13, 28}, {14, 11}, {14, 28}, {15, 11}, {15, 28}, {16, 11}, {16, 28}, {17, 11}, {17, 28}, {18, 11}, {18, 28}, {19, 11}, {19, 28}, {20, 11}, {20, 28},
};

// Panel 6: user function selection.
constexpr std::array<std::string_view, 24> kPanel6Rows = {{
    "                  USER FUNCTION SELECTION FOR USER »»»»»»>∙                     ",
    "                                                                                ",
    "   Type selection number desired and press ENTER. ·                             ",
    "                                                                                ",
    "╔═════════════════════════════════╗ ╔════════════════════════════════════════╗  ",
    "║ Add/Modify/Delete               ║ ║             HELP INFORMATION           ║  ",
    "╟─────────────────────────────────╢ ║                                        ║  ",
    "║ 1 User Environment              ║ ║ 1 USER ENVIRONMENT includes such items ║  ",
    "║                                 ║ ║   as USERID, password, virtual storage ║  ",
    "║ 2 User Minidisks                ║ ║   size, and auto-ipl.                  ║  ",
    "║                                 ║ ║                                        ║  ",
    "║ 3 User Links                    ║ ║ 2 MINIDISKS include virtual device     ║  ",
    "╚═════════════════════════════════╝ ║   address, PC drive ID, read/write     ║  ",
    "╔═════════════════════════════════╗ ║   share passwords, and mode.           ║  ",
    "║          FUNCTION KEYS          ║ ║                                        ║  ",
    "║                                 ║ ║ 3 USER LINKS include disk owner's      ║  ",
    "║ F3 - Return to FUNCTION MENU.   ║ ║   USERID, virtual address, and link    ║  ",
    "║ F5 - Return to USER SELECTION.  ║ ║   access mode.                         ║  ",
    "║ F7 - SCROLL BACK 1 User.        ║ ╚════════════════════════════════════════╝  ",
    "║ F8 - SCROLL FORWARD 1 User.     ║                                             ",
    "╚═════════════════════════════════╝                                             ",
    "                                                                                ",
    "                                                                                ",
    "                                                                                ",
}};
// A single character again, for the choices 1 to 3 in the box below. The keys F3, F5, F7 and F8
// named on the panel do not pass through this field: they end the editor and are found in exitKey.
constexpr PanelField kPanel6Fields[] = {
    {3, 51, 52},
};
// Directly behind the arrow in the title, so that the name reads as part of it. A USERID of eight
// characters fills columns 59 to 66. The titles of panels 7 to 11 take the name in the same way,
// but each at a column of its own, because the titles differ in length. Code that serves several
// of these panels should go by the position's index, which is 0 on all of them, and not by its
// column.
constexpr PanelPosition kPanel6Positions[] = {
    {1, 59},
};

// Panel 7: update environment for user.
constexpr std::array<std::string_view, 24> kPanel7Rows = {{
    "     U P D A T E    E N V I R O N M E N T    F O R    U S E R   »»»»»>∙         ",
    "                                                                                ",
    "                                       ╔═════════════════════════════════════╗  ",
    "                                       ║            HELP INFORMATION         ║  ",
    "  Make all changes then press ENTER.   ║                                     ║  ",
    "                                       ║ 1 The USERID is the name given to   ║  ",
    "╔═════════════════════════════════════╗║   identify a KORVA user. It is      ║  ",
    "║ 1 USERID:  ········ BLANK to DELETE ║║   required in order to logon and use║  ",
    "║                                     ║║   the system. Enter a blank USERID  ║  ",
    "║ 2 Password: ········                ║║   to DELETE this user.              ║  ",
    "║                                     ║║                                     ║  ",
    "║ 3 Virtual Machine Stor. Size ···· K ║║ 2 The PASSWORD is a character string║  ",
    "║                                     ║║   that provides access authority    ║  ",
    "║ 4 Environment to Auto IPL ········  ║║   to logon to the above USERID and  ║  ",
    "╚═════════════════════════════════════╝║   associated data.                  ║  ",
    "╔═════════════════════════════════════╗║                                     ║  ",
    "║           FUNCTION KEYS             ║║ 3 VIRTUAL STORAGE SIZE is the amount║  ",
    "║                                     ║║   of stor. the above user will have.║  ",
    "║ F3 - Return to FUNCTION MENU.       ║║                                     ║  ",
    "║ F5 - Return to USER FUNCTION        ║║ 4 AUTO IPL names the environment    ║  ",
    "║       SELECTION.                    ║║   that will automatically be loaded ║  ",
    "║ F7 - SCROLL BACK 1 user.            ║║   into the above user's virtual     ║  ",
    "║ F8 - SCROLL FORWARD 1 user.         ║║   machine upon logon.               ║  ",
    "╚═════════════════════════════════════╝╚═════════════════════════════════════╝  ",
}};
// Index plus one is again the number printed on the panel. The widths are 8, 8, 4 and 8
// characters. Four columns for the storage size, with the K printed behind them, allow at most
// 9999 K. Field 0 is the USERID, which the panel asks the user to blank in order to delete the
// user, so an empty text there is a request and not a missing entry.
constexpr PanelField kPanel7Fields[] = {
    {8, 14, 22}, {10, 15, 23}, {12, 32, 36}, {14, 29, 37},
};
// The furthest right of the title positions. Columns 71 to 80 leave ten cells, and a USERID of
// eight characters ends at column 78. If the title is made longer, the name soon reaches the edge
// of the screen.
constexpr PanelPosition kPanel7Positions[] = {
    {1, 71},
};

// Panel 8: minidisk list for user.
constexpr std::array<std::string_view, 24> kPanel8Rows = {{
    "      M I N I D I S K    L I S T    F O R    U S E R    »»»»»»>∙                ",
    "                                                                                ",
    "                                                                                ",
    "  To ADD a new minidisk, make sure cursor is here ( · ) and press ENTER.        ",
    "                                                                                ",
    "                                                                                ",
    "╔═══════════════════════════════════════════╗ ╔════════════════════════════════╗",
    "║ To MODIFY or DELETE a minidisk, place     ║ ║        HELP INFORMATION        ║",
    "║ cursor next to minidisk and press ENTER.  ║ ║                                ║",
    "╟───────────────────────────────────────────╢ ║ Use this screen to add a new   ║",
    "║       · ∙              · ∙                ║ ║ minidisk or to select a disk   ║",
    "║       · ∙              · ∙                ║ ║ for modification or deletion.  ║",
    "║       · ∙              · ∙                ║ ╚════════════════════════════════╝",
    "║       · ∙              · ∙                ║ ╔════════════════════════════════╗",
    "║       · ∙              · ∙                ║ ║         FUNCTION KEYS          ║",
    "║       · ∙              · ∙                ║ ║                                ║",
    "║       · ∙              · ∙                ║ ║ F3 - Return to FUNCTION MENU.  ║",
    "║       · ∙              · ∙                ║ ║ F5 - Return to USER FUNCTION   ║",
    "║       · ∙              · ∙                ║ ║       SELECTION.               ║",
    "║       · ∙              · ∙                ║ ║ F7 - SCROLL BACK 1 User.       ║",
    "║       · ∙              · ∙                ║ ║ F8 - SCROLL FORWARD 1 User.    ║",
    "║       · ∙              · ∙                ║ ╚════════════════════════════════╝",
    "║       · ∙              · ∙                ║                                   ",
    "╚═══════════════════════════════════════════╝                                   ",
}};
// One field for adding a disk and 26 on rows 11 to 23, two to a row. These 27 are all that
// kMaxFields allows, and with the end marker they fill the 28 entries of fieldTable, so one more
// row means raising both constants. The numbering is that of panel 5: the disk counted k = 8 from
// 0 has field 9, at row 11 + 8 / 2 = 15, column 9. The 26 places also equal the limit in
// kTooManyDevices. That limit covers minidisks and links together, so this list has room even when
// a user has no links at all.
constexpr PanelField kPanel8Fields[] = {
    {4, 53, 54}, {11, 9, 10}, {11, 26, 27}, {12, 9, 10}, {12, 26, 27}, {13, 9, 10}, {13, 26, 27}, {14, 9, 10}, {14, 26, 27}, {15, 9, 10}, {15, 26, 27}, {16, 9, 10}, {16, 26, 27}, {17, 9, 10}, {17, 26, 27}, {18, 9, 10}, {18, 26, 27}, {19, 9, 10}, {19, 26, 27}, {20, 9, 10}, {20, 26, 27}, {21, 9, 10}, {21, 26, 27}, {22, 9, 10}, {22, 26, 27}, {23, 9, 10}, {23, 26, 27},
};
// Position 0 is the user's name in the title, which moves the disks up by one. Field and position
// of a disk therefore have the same index here, unlike on panel 5. Field 9 at row 15, column 9
// goes with position 9 at row 15, column 11, and three disks need four fields and four positions.
// Code shared by the user list and this list has to allow for the difference.
constexpr PanelPosition kPanel8Positions[] = {
    {1, 64}, {11, 11}, {11, 28}, {12, 11}, {12, 28}, {13, 11}, {13, 28}, {14, 11}, {14, 28}, {15, 11}, {15, 28}, {16, 11}, {16, 28}, {17, 11}, {17, 28}, {18, 11}, {18, 28}, {19, 11}, {19, 28}, {20, 11}, {20, 28}, {21, 11}, {21, 28}, {22, 11}, {22, 28}, {23, 11}, {23, 28},
};

// Panel 9: update minidisk for user.
constexpr std::array<std::string_view, 24> kPanel9Rows = {{
    "       U P D A T E    M I N I D I S K     F O R    U S E R    »»»»»»>∙          ",
    "                                      ╔═══════════════════════════════════════╗ ",
    "   Make changes then press ENTER.     ║            HELP INFORMATION           ║ ",
    "                                      ║                                       ║ ",
    " ╔═════════════════════════════════╗  ║   Use this screen to define a disk    ║ ",
    " ║ 1 Virtual Disk Address ···      ║  ║   (minidisk) for the above user.      ║ ",
    " ║ 2 Drive ID ·                    ║  ║                                       ║ ",
    " ║ 3 Size of Minidisk              ║  ║ 1 The VIRTUAL DISK ADDRESS is the     ║ ",
    " ║ (Num. of 512 byte blocks) ····· ║  ║   address by which the minidisk is    ║ ",
    " ║ 4 Mode: Read(R)|Read/Write(W) · ║  ║   known to the virtual machine. Enter ║ ",
    " ║ 5 Read-Share Password ········  ║  ║   a blank address to DELETE minidisk. ║ ",
    " ║ 6 Write-Share Password ········ ║  ║                                       ║ ",
    " ╚═════════════════════════════════╝  ║ 2 The DRIVE ID is a letter identifying║ ",
    " ╔═════════════════════════════════╗  ║   the drive the minidisk resides on.  ║ ",
    " ║          FUNCTION KEYS          ║  ║                                       ║ ",
    " ║                                 ║  ║ 3 The NUMBER OF BLOCKS represents how ║ ",
    " ║ F3 - Return to FUNCTION MENU.   ║  ║   many 512 byte blocks are to be      ║ ",
    " ║ F5 - Return to MINIDISK LIST.   ║  ║   allocated to the minidisk.          ║ ",
    " ║ F7 - SCROLL BACK 1 minidisk.    ║  ║                                       ║ ",
    " ║ F8 - SCROLL FORWARD 1 minidisk. ║  ║ 5-6 The SHARE PASSWORDS allow         ║ ",
    " ╚═════════════════════════════════╝  ║     other users knowing the password  ║ ",
    "                                      ║     to access this user's minidisk    ║ ",
    "                                      ║     in READ only or READ/WRITE mode.  ║ ",
    "                                      ╚═══════════════════════════════════════╝ ",
}};
// The six fields match the printed numbers 1 to 6. The label of number 3 begins on row 8, but its
// field is on row 9, behind the second line of the label. Its five columns end at 99999 blocks of
// 512 bytes, which is 51,199,488 bytes. The address takes three characters, the drive and the mode
// one each, and the two share passwords eight each. The mode field sits directly before the blank
// at column 35, so it cannot grow without moving the frame.
constexpr PanelField kPanel9Fields[] = {
    {6, 27, 30}, {7, 15, 16}, {9, 30, 35}, {10, 34, 35}, {11, 26, 34}, {12, 27, 35},
};
// The name in the title is the only output of this panel. The values of the disk itself can be
// edited, so they belong in fieldValues and not in positionTexts. Columns 70 to 80 are free for
// the name.
constexpr PanelPosition kPanel9Positions[] = {
    {1, 70},
};

// Panel 10: link list for user.
constexpr std::array<std::string_view, 24> kPanel10Rows = {{
    "           L I N K    L I S T    F O R    U S E R     »»»»»»>∙                  ",
    "                                                                                ",
    "                                                                                ",
    "  To ADD a new link, make sure cursor is here ( · ) and press ENTER.            ",
    "                                                                                ",
    "                                                                                ",
    "╔═══════════════════════════════════════════╗ ╔════════════════════════════════╗",
    "║ To MODIFY or DELETE a link, place cursor  ║ ║        HELP INFORMATION        ║",
    "║ next to USERID and press ENTER.           ║ ║                                ║",
    "╟───────────────────────────────────────────╢ ║  Use this screen to add a new  ║",
    "║      ········ ∙        ········ ∙         ║ ║  link or to select a link for  ║",
    "║      ········ ∙        ········ ∙         ║ ║  modification or deletion.     ║",
    "║      ········ ∙        ········ ∙         ║ ╚════════════════════════════════╝",
    "║      ········ ∙        ········ ∙         ║ ╔════════════════════════════════╗",
    "║      ········ ∙        ········ ∙         ║ ║         FUNCTION KEYS          ║",
    "║      ········ ∙        ········ ∙         ║ ║                                ║",
    "║      ········ ∙        ········ ∙         ║ ║  F3 - Return to FUNCTION MENU. ║",
    "║      ········ ∙        ········ ∙         ║ ║  F5 - Return to USER FUNCTION  ║",
    "║      ········ ∙        ········ ∙         ║ ║        SELECTION.              ║",
    "║      ········ ∙        ········ ∙         ║ ║  F7 - SCROLL BACK 1 user.      ║",
    "║      ········ ∙        ········ ∙         ║ ║  F8 - SCROLL FORWARD 1 user.   ║",
    "║      ········ ∙        ········ ∙         ║ ╚════════════════════════════════╝",
    "║      ········ ∙        ········ ∙         ║                                   ",
    "╚═══════════════════════════════════════════╝                                   ",
}};
// The fields of the listed links are eight columns wide, 8 to 15 on the left and 26 to 33 on the
// right, enough for a whole USERID, where the user and minidisk lists have a single cell. Field 0,
// for adding a link, is still one column. The numbering is that of panel 8: the link counted k = 5
// from 0 has field 6, at row 11 + 5 / 2 = 13, in the right half because k is odd.
constexpr PanelField kPanel10Fields[] = {
    {4, 49, 50}, {11, 8, 16}, {11, 26, 34}, {12, 8, 16}, {12, 26, 34}, {13, 8, 16}, {13, 26, 34}, {14, 8, 16}, {14, 26, 34}, {15, 8, 16}, {15, 26, 34}, {16, 8, 16}, {16, 26, 34}, {17, 8, 16}, {17, 26, 34}, {18, 8, 16}, {18, 26, 34}, {19, 8, 16}, {19, 26, 34}, {20, 8, 16}, {20, 26, 34}, {21, 8, 16}, {21, 26, 34}, {22, 8, 16}, {22, 26, 34}, {23, 8, 16}, {23, 26, 34},
};
// Position 0 is the name in the title, and from 1 on a link has the same index for its field and
// its position. There is less room than on panel 8. Text at column 17 has nine cells, 17 to 25,
// before it runs into the field at column 26. Text at column 35 has ten, 35 to 44, before it
// reaches the frame at 45. A text meant for either half must therefore keep to nine characters.
constexpr PanelPosition kPanel10Positions[] = {
    {1, 62}, {11, 17}, {11, 35}, {12, 17}, {12, 35}, {13, 17}, {13, 35}, {14, 17}, {14, 35}, {15, 17}, {15, 35}, {16, 17}, {16, 35}, {17, 17}, {17, 35}, {18, 17}, {18, 35}, {19, 17}, {19, 35}, {20, 17}, {20, 35}, {21, 17}, {21, 35}, {22, 17}, {22, 35}, {23, 17}, {23, 35},
};

// Panel 11: update link for user.
constexpr std::array<std::string_view, 24> kPanel11Rows = {{
    "            U P D A T E    L I N K    F O R    U S E R    »»»»»»>∙              ",
    "                                                                                ",
    "                                      ╔═══════════════════════════════════════╗ ",
    " Make all changes then press ENTER.   ║            HELP INFORMATION           ║ ",
    "                                      ║                                       ║ ",
    " ╔═══════════════════════════════╗    ║ Use this screen to define a link      ║ ",
    " ║ 1 USERID  (owner) ········    ║    ║ to another user's minidisk for        ║ ",
    " ║                               ║    ║ the above user. This provides a       ║ ",
    " ║ 2 Owner's Virtual Address ··· ║    ║ means to share data between users.    ║ ",
    " ║                               ║    ║                                       ║ ",
    " ║ 3 Virtual Disk Address ···    ║    ║ 1 The OWNER is the USERID of the      ║ ",
    " ║              (blank to delete)║    ║   other user, the user who is the     ║ ",
    " ║ 4 Link Mode: R/W ·            ║    ║   owner of the minidisk.              ║ ",
    " ╚═══════════════════════════════╝    ║                                       ║ ",
    " ╔═══════════════════════════════╗    ║ 2 OWNER'S VIRTUAL ADDRESS is that     ║ ",
    " ║         FUNCTION KEYS         ║    ║   address by which this minidisk is   ║ ",
    " ║                               ║    ║   known to the owner.                 ║ ",
    " ║ F3 - Return to FUNCTION MENU. ║    ║                                       ║ ",
    " ║ F5 - Return to LINK LIST.     ║    ║ 3 The VIRTUAL DISK ADDRESS is the     ║ ",
    " ║ F7 - Scroll BACK 1 link.      ║    ║   address by which the minidisk is    ║ ",
    " ║ F8 - Scroll FORWARD 1 link.   ║    ║   known to the virtual machine.       ║ ",
    " ╚═══════════════════════════════╝    ║                                       ║ ",
    "                                      ║ 4 LINK MODE may be read or read/write.║ ",
    "                                      ╚═══════════════════════════════════════╝ ",
}};
// The field to blank for a deletion is the third one here, index 2, and not the first as on panels
// 7 and 9. Fields 0 and 1 name the disk by its owner and the owner's address for it, while field 2
// is the address under which the linking user knows it. Both addresses are three characters wide,
// like the 00E quoted in the help, the owner takes eight and the mode one. The order is that of
// the printed numbers.
constexpr PanelField kPanel11Fields[] = {
    {7, 22, 30}, {9, 30, 33}, {11, 27, 30}, {13, 21, 22},
};
// The arrow in the title ends at column 65. A change to the wording moves the arrow, and this
// column must move by the same amount, or the name would cover part of the arrow or stand apart
// from it.
constexpr PanelPosition kPanel11Positions[] = {
    {1, 66},
};

// Panel 12: system configuration help, page 1.
constexpr std::array<std::string_view, 24> kPanel12Rows = {{
    "                     K O R V A   SYSTEM CONFIGURATION HELP          Panel 1     ",
    "                                                                                ",
    "1-2 Spool files and their directory may be located on any disk drive. Enter     ",
    "    the desired drive letters.                                                  ",
    "                                                                                ",
    "3   Specify the number of spool files which may be resident at any time.        ",
    "    Maximum number allowed is 999.                                              ",
    "                                                                                ",
    "4-9 System files are those files which contain KORVA system programs. The drive ",
    "    letter must be changed if a file is moved to another drive. Any name may be ",
    "    changed for the purpose of testing new or modified versions of these system ",
    "    programs. KORVA will use the program whose name matches that specified.     ",
    "                                                                                ",
    "10-12 Remote 7245 Session files are the ZEL 7245 Emulator Programs.             ",
    "                                                                                ",
    "13  Printer Device Address is the address of the virtual machine's virtual      ",
    "    printer. Address 00E is typically used.                                     ",
    "                                                                                ",
    "                                                 ╔═════════════════════════════╗",
    "                                                 ║ Press ENTER to go to Help   ║",
    "                                                 ║ Panel 2.                    ║",
    "                                                 ╚═════════════════════════════╝",
    "                                                                                ",
    "                                                                                ",
}};

// Panel 13: system options.
constexpr std::array<std::string_view, 24> kPanel13Rows = {{
    "                         S Y S T E M    O P T I O N S                           ",
    "                                                                                ",
    "    Place Y or N (YES/NO) next to desired options and Press ENTER.              ",
    "                                                                                ",
    "╔══════════════════════════════════╗  ╔════════════════════════════════════════╗",
    "║  K60 Processor Control Session · ║  ║           HELP INFORMATION             ║",
    "╚══════════════════════════════════╝  ║                                        ║",
    "                                      ║ K60 PROCESSOR CONTROL SESSION allows   ║",
    "                                      ║    the KORVA user access to the S/K60  ║",
    "                                      ║    machine operators console screen.   ║",
    "                                      ╚════════════════════════════════════════╝",
    "                                                                                ",
    "                                                                                ",
    "                                                                                ",
    "                                                                                ",
    "                                                                                ",
    "                                          ╔════════════════════════════════════╗",
    "                                          ║           FUNCTION KEYS            ║",
    "                                          ║                                    ║",
    "                                          ║ F3 - Return to FUNCTION MENU       ║",
    "                                          ║      without changing any options. ║",
    "                                          ╚════════════════════════════════════╝",
    "                                                                                ",
    "                                                                                ",
}};
// Takes one character, Y or N. The option has no printed number, but invalidFieldMessage(0) would
// call it field 1. A further option needs its own marker in the rows and its own entry here, added
// behind this one so that the existing index stays 0.
constexpr PanelField kPanel13Fields[] = {
    {6, 34, 35},
};

// Panel 14: system configuration help, page 2.
constexpr std::array<std::string_view, 24> kPanel14Rows = {{
    "                     K O R V A   SYSTEM CONFIGURATION HELP          Panel 2     ",
    "                                                                                ",
    "14 Terminal Device Address is the address of the virtual machines console       ",
    "   device. Address 01F is typically used.                                       ",
    "                                                                                ",
    "15 Autolog ID is the name of the User ID which will automatically log on when   ",
    "   KORVA is initialized.                                                        ",
    "                                                                                ",
    "                                                                                ",
    "                                                                                ",
    "                                                                                ",
    "                                                                                ",
    "                                                                                ",
    "                                                                                ",
    "                                                                                ",
    "                                                                                ",
    "                                                                                ",
    "                                                                                ",
    "                                                 ╔═════════════════════════════╗",
    "                                                 ║ Press ENTER to return to    ║",
    "                                                 ║ SYSTEM CONFIGURATION Screen.║",
    "                                                 ╚═════════════════════════════╝",
    "                                                                                ",
    "                                                                                ",
}};
// clang-format on

constexpr int kPasswordHelpRow = 20;
// Columns 33 to 79, the cells between the bars of the help box at 32 and 80. The sum has to stay
// 32 + 47 + 1 = 80, so moving or widening the box in kPanel1Rows changes this number as well.
constexpr int kPasswordHelpWidth = 47;

// The help box of the password panel quotes the default password of this build, so the row is
// made from it; a setting too long for the box is cut rather than breaking the frame.
std::string passwordHelpRow() {
  // The words before the password take 35 characters, blanks included, and the full stop takes
  // one. Of the 47 cells that leaves 11 for the password.
  std::string inside =
      std::string(" password, the default password is ") + KRVACON_DEFAULT_PASSWORD + ".";
  // One call both fills and cuts. A password of six characters gives 35 + 6 + 1 = 42 and gets five
  // blanks. One of twelve gives 48 and loses the full stop. The length counts bytes, which equals
  // columns as long as the setting is plain ASCII.
  inside.resize(kPasswordHelpWidth, ' ');
  // Screen rows count from 1 and array elements from 0, so row 20 is element 19. Starting from the
  // drawn row keeps the function key box on its left as it is, and only the words inside the help
  // box are replaced.
  std::string_view image = kPanel1Rows[kPasswordHelpRow - 1];
  // The image is UTF-8: keep everything up to the help box's left bar and from its right bar on.
  constexpr std::string_view kBar = "║";
  // Offsets are bytes and not columns. A bar takes three bytes, and the four bars of this row make
  // it 88 bytes long for 80 columns. The frame is therefore searched for and not counted out. The
  // last bar starts at byte 85. This needs the help box to stay the rightmost box of the row.
  size_t right = image.rfind(kBar);
  // rfind also accepts a match that begins exactly at the given offset, so starting from right
  // itself would find the same bar again. From right - 1 it finds the bar at byte 35, the left
  // side of the help box, and the search stops before the bars of the function key box.
  size_t left = image.rfind(kBar, right - 1);
  // The pieces are 38 bytes up to and including the left bar, 47 bytes of text and 3 bytes for the
  // right bar, 88 together as in the drawn row. If the middle piece had another length, the right
  // bar would leave column 80.
  return std::string(image.substr(0, left + kBar.size())) + inside +
         std::string(image.substr(right));
}

// Owns the panels together with the one string that is made at run time. The other rows view
// string literals, which last as long as the program. Row 20 of panel 1 views passwordHelp, so
// that string must live as long as the panels do, and keeping both in one object that cannot be
// copied ensures it.
struct PanelStore {
  // Members are initialised in the order of their declaration, so the text is finished before the
  // constructor body takes a view of it. It must not be changed afterwards, because a new value
  // could move the characters and leave the view pointing at the old place.
  std::string passwordHelp = passwordHelpRow();
  // The place in this list is the panel number, because panel() uses the number as the index.
  // Inserting a panel in the middle would renumber those behind it, so a new one goes at the end,
  // with kPanelCount raised to match. Empty braces stand for an empty list: panels 2, 3, 4 and 13
  // have fields but no output positions, and the help pages 12 and 14 have neither, since their
  // text is fixed.
  std::array<Panel, kPanelCount> panels{{
      {kPanel0Rows, kPanel0Fields, kPanel0Positions},
      {kPanel1Rows, kPanel1Fields, kPanel1Positions},
      {kPanel2Rows, kPanel2Fields, {}},
      {kPanel3Rows, kPanel3Fields, {}},
      {kPanel4Rows, kPanel4Fields, {}},
      {kPanel5Rows, kPanel5Fields, kPanel5Positions},
      {kPanel6Rows, kPanel6Fields, kPanel6Positions},
      {kPanel7Rows, kPanel7Fields, kPanel7Positions},
      {kPanel8Rows, kPanel8Fields, kPanel8Positions},
      {kPanel9Rows, kPanel9Fields, kPanel9Positions},
      {kPanel10Rows, kPanel10Fields, kPanel10Positions},
      {kPanel11Rows, kPanel11Fields, kPanel11Positions},
      {kPanel12Rows, {}, {}},
      {kPanel13Rows, kPanel13Fields, {}},
      {kPanel14Rows, {}, {}},
  }};

  // Runs once the list is filled and swaps row 20 of panel 1 for the text built from the setting.
  // Without it the panel would go on quoting the password drawn in kPanel1Rows, whatever the build
  // uses. Only the view in this store changes, and the constant table stays as it is.
  PanelStore() { panels[1].rows[kPasswordHelpRow - 1] = passwordHelp; }
  PanelStore(const PanelStore&) = delete;  // the password panel's row points into this store
  PanelStore& operator=(const PanelStore&) = delete;
};

}  // namespace

// The number must be from 0 to 14, as it is used as an index without a check. The reference stays
// good until the program ends, so a caller may keep it, and it is const because the same panel is
// handed out on later calls.
const Panel& panel(int number) {
  // Built on the first call and only once, even when several threads arrive together, as C++
  // guarantees for a local static. The object is constructed in place, so the deleted copy
  // constructor is no hindrance. Later calls only pay for the lookup.
  static const PanelStore store;
  return store.panels[number];
}

}  // namespace forms
