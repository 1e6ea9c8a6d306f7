// Command ids of the frame, the views, the documents and the menus; the application's own
// are in app/kesmo_app.h.
#pragma once

// Command ids of the frame, the views and the documents.
inline constexpr int ID_FILE_SAVE = 57603;
inline constexpr int ID_FILE_SAVE_AS = 57604;
inline constexpr int ID_FILE_PRINT = 57607;
inline constexpr int ID_FILE_PRINT_PREVIEW = 57609;
inline constexpr int ID_EDIT_COPY = 57634;
inline constexpr int ID_EDIT_CUT = 57635;
inline constexpr int ID_EDIT_FIND = 57636;
inline constexpr int ID_EDIT_REPEAT = 57640;
inline constexpr int ID_EDIT_REPLACE = 57641;
inline constexpr int ID_EDIT_PASTE = 57637;
inline constexpr int ID_EDIT_PASTE_SPECIAL = 57639;
inline constexpr int ID_EDIT_UNDO = 57643;
inline constexpr int ID_EDIT_REDO = 57644;
inline constexpr int ID_EDIT_GOTO_LINE = 32773;
inline constexpr int ID_EDIT_MATCH_PAREN = 40022;
inline constexpr int ID_EDIT_SELECT_FONT = 32779;
inline constexpr int ID_SOLUTION = 32836;
inline constexpr int ID_RANGE = 32837;
inline constexpr int ID_MATRIX_PICTURE = 40002;
inline constexpr int ID_WINDOW_PREVIOUS = 32843;
inline constexpr int ID_WINDOW_CLOSE_ALL = 32842;
inline constexpr int ID_WINDOW_CLOSE_OTHERS = 40424;
inline constexpr int ID_DATABASE_USER = 40021;
inline constexpr int ID_BROWSER = 40089;
inline constexpr int ID_INSERT_OBJECT = 57856;
inline constexpr int ID_HELP_FINDER = 57667;
inline constexpr int ID_HELP = 57670;
inline constexpr int ID_CONTEXT_HELP = 57669;
inline constexpr int ID_DEFAULT_HELP = 57671;

// Command ids of the menus that neither the frame nor the application handles itself.
inline constexpr int ID_FILE_CLOSE_WINDOW = 57602;
inline constexpr int ID_EDIT_SELECT_ALL = 57642;
inline constexpr int ID_EDIT_LINKS = 57857;
inline constexpr int ID_OLE_PROPERTIES = 57860;
inline constexpr int ID_WINDOW_CASCADE = 57650;
inline constexpr int ID_WINDOW_ARRANGE = 57649;
inline constexpr int ID_HELP_ABOUT = 57664;

// The model commands of a model window: each hands the window's text to the engine and
// then runs one engine command.
inline constexpr int ID_GENERATE_DISPLAY = 32834;
inline constexpr int ID_GENERATE_QUIET = 40018;
inline constexpr int ID_GENERATE_NONLINEAR = 40262;
inline constexpr int ID_GENERATE_DUAL = 40182;
inline constexpr int ID_GENERATE_DETEQ = 40217;
inline constexpr int ID_GENERATE_SCENARIO = 40218;
inline constexpr int ID_LOOK = 32845;
inline constexpr int ID_PICTURE_PERMUTED = 40407;
inline constexpr int ID_PICTURE_SCALED = 40430;
inline constexpr int ID_PICTURE_BLOCKS = 40444;
inline constexpr int ID_PICTURE_LOWER = 40449;
inline constexpr int ID_PICTURE_UPPER = 40450;
inline constexpr int ID_PICTURE_NONLINEAR = 40451;
inline constexpr int ID_MODEL_STATISTICS = 40016;
inline constexpr int ID_DEBUG = 40027;
inline constexpr int ID_EXPORT_MPS = 40029;
inline constexpr int ID_EXPORT_MPI = 40030;
inline constexpr int ID_EXPORT_FILE = 32840;
inline constexpr int ID_EXPORT_OLE = 32839;
inline constexpr int ID_EXPORT_DATABASE = 32841;
