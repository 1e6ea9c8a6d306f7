// Command ids of the menus that neither the frame's nor the application's own header names.
#pragma once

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
