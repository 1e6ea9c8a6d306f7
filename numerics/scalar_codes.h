// Instruction words of a generated row, shared by the engine that writes them and the
// solver library that reads them: 1000 plus the position of the mnemonic in the table.
#pragma once

#include <array>
#include <cstdint>
#include <string_view>

namespace scalar_codes {

// Numbers the instructions of a generated row and pairs each number with the text a dump shows.
// Writer and reader compile in the same constants, so a word written as IF is 1034 on both sides,
// and 1034 - FIRSTCODE = 34 picks "IF" from MNEMONICS. The codes run from 1000 to 1182 without a
// gap or a repeat, which is what lets a plain subtraction serve as the look-up. A new code
// therefore goes at the end, together with a new LASTCODE, a larger array size and a new last
// text; one put in the middle would shift the codes and texts behind it.
inline constexpr std::int32_t NOOP = 1000;
inline constexpr std::int32_t PLUS = 1001;
inline constexpr std::int32_t MINUS = 1002;
inline constexpr std::int32_t MULTIPLY = 1003;
inline constexpr std::int32_t DIVIDE = 1004;
inline constexpr std::int32_t POWER = 1005;
inline constexpr std::int32_t EQUAL = 1006;
inline constexpr std::int32_t NOTEQUAL = 1007;
inline constexpr std::int32_t LTOREQ = 1008;
inline constexpr std::int32_t GTOREQ = 1009;
inline constexpr std::int32_t LTHAN = 1010;
inline constexpr std::int32_t GTHAN = 1011;
// C++ reserves and, or and not as operator spellings, but only in lower case, so AND, OR and NOT
// are ordinary identifiers; in lower case they would not compile.
inline constexpr std::int32_t AND = 1012;
inline constexpr std::int32_t OR = 1013;
inline constexpr std::int32_t NOT = 1014;
inline constexpr std::int32_t PERCENT = 1015;
inline constexpr std::int32_t POSATE = 1016;
inline constexpr std::int32_t NEGATE = 1017;
inline constexpr std::int32_t ABS = 1018;
inline constexpr std::int32_t SQRT = 1019;
inline constexpr std::int32_t LOG10 = 1020;
inline constexpr std::int32_t LN = 1021;
// The trailing underscore belongs to the C++ name only: entry 22 of MNEMONICS reads PI, so a
// search of the table by constant name would miss this code. E_ and TRUE_ below differ from their
// entries in the same way.
inline constexpr std::int32_t PI_ = 1022;
inline constexpr std::int32_t SIN = 1023;
inline constexpr std::int32_t COS = 1024;
inline constexpr std::int32_t TAN = 1025;
inline constexpr std::int32_t ATAN2 = 1026;
inline constexpr std::int32_t ATAN = 1027;
inline constexpr std::int32_t ASIN = 1028;
inline constexpr std::int32_t ACOS = 1029;
inline constexpr std::int32_t EXP = 1030;
inline constexpr std::int32_t MOD = 1031;
inline constexpr std::int32_t E_ = 1032;
// A macro ignores namespaces, so a plain TRUE here would be replaced by the preprocessor wherever
// an earlier header defines one, as some C headers do.
inline constexpr std::int32_t TRUE_ = 1033;
inline constexpr std::int32_t IF = 1034;
inline constexpr std::int32_t PSN = 1035;
inline constexpr std::int32_t PSL = 1036;
inline constexpr std::int32_t LGM = 1037;
inline constexpr std::int32_t SIGN = 1038;
inline constexpr std::int32_t FLOOR = 1039;
inline constexpr std::int32_t FPA = 1040;
inline constexpr std::int32_t FPL = 1041;
inline constexpr std::int32_t PEL = 1042;
inline constexpr std::int32_t PEB = 1043;
inline constexpr std::int32_t PPS = 1044;
inline constexpr std::int32_t PPL = 1045;
inline constexpr std::int32_t PTD = 1046;
inline constexpr std::int32_t PCX = 1047;
inline constexpr std::int32_t WRAP = 1048;
// Not the same code as EP_PBN, 1167, though the names differ only by the prefix; a reader has to
// match each of the two numbers it means to accept.
inline constexpr std::int32_t PBN = 1049;
inline constexpr std::int32_t PFS = 1050;
inline constexpr std::int32_t PFD = 1051;
inline constexpr std::int32_t PHG = 1052;
inline constexpr std::int32_t RAND = 1053;
// Entry 54 prints as USER, and so does entry 70, which belongs to MARKER. Code that must tell the
// two apart has to compare the numbers, 1054 against 1070.
inline constexpr std::int32_t USER = 1054;
inline constexpr std::int32_t SUM = 1055;
inline constexpr std::int32_t AVG = 1056;
inline constexpr std::int32_t MIN = 1057;
inline constexpr std::int32_t MAX = 1058;
inline constexpr std::int32_t NPV = 1059;
inline constexpr std::int32_t EXTAND = 1060;
inline constexpr std::int32_t EXTOR = 1061;
inline constexpr std::int32_t PUSHNUM = 1062;
inline constexpr std::int32_t PUSHVAR = 1063;
inline constexpr std::int32_t NORMSDENS = 1064;
// This code and the four after it have near namesakes in the same order at 1134 to 1138, from
// EP_NRMINV to EP_MLTNMINV. Numbers and dump texts both differ, so a case for 1065 does not catch
// 1134.
inline constexpr std::int32_t NORMINV = 1065;
inline constexpr std::int32_t TRIAINV = 1066;
inline constexpr std::int32_t EXPOINV = 1067;
inline constexpr std::int32_t UNIFINV = 1068;
inline constexpr std::int32_t MULTINV = 1069;
inline constexpr std::int32_t MARKER = 1070;
inline constexpr std::int32_t SUMPROD = 1071;
inline constexpr std::int32_t SUMIF = 1072;
inline constexpr std::int32_t VLOOK = 1073;
// This code and the next print as PUSHNUM and PUSHVAR, the texts of 1062 and 1063. Turning a text
// back into a code is therefore ambiguous: a search from the front stops at 1062 and never reaches
// 1074.
inline constexpr std::int32_t PUSHNUM_ALT = 1074;
inline constexpr std::int32_t PUSHVAR_ALT = 1075;
inline constexpr std::int32_t MULTMULT = 1076;
inline constexpr std::int32_t SQR = 1077;
inline constexpr std::int32_t SINH = 1078;
inline constexpr std::int32_t COSH = 1079;
inline constexpr std::int32_t TANH = 1080;
inline constexpr std::int32_t ASINH = 1081;
inline constexpr std::int32_t ACOSH = 1082;
inline constexpr std::int32_t ATANH = 1083;
inline constexpr std::int32_t LOGB = 1084;
inline constexpr std::int32_t LOGX = 1085;
inline constexpr std::int32_t LNX = 1086;
inline constexpr std::int32_t TRUNC = 1087;
inline constexpr std::int32_t NORMSINV = 1088;
inline constexpr std::int32_t INT = 1089;
inline constexpr std::int32_t PUSHSTR = 1090;
inline constexpr std::int32_t VPUSHSTR = 1091;
inline constexpr std::int32_t PUSHRNDV = 1092;
inline constexpr std::int32_t PNORMPDF = 1093;
inline constexpr std::int32_t PNORMCDF = 1094;
inline constexpr std::int32_t LSQ = 1095;
inline constexpr std::int32_t LNPSNX = 1096;
inline constexpr std::int32_t LNCPSN = 1097;
inline constexpr std::int32_t XEXPNAX = 1098;
inline constexpr std::int32_t XNEXPMX = 1099;
// From here to LASTCODE every name carries the EP_ prefix, and no code below 1100 does, so code >=
// EP_PBT separates the two groups as long as additions keep to that. The prefix is part of the
// printed text as well.
inline constexpr std::int32_t EP_PBT = 1100;
inline constexpr std::int32_t EP_PBTINV = 1101;
// An INV code often follows its base name directly, as 1101 follows 1100, but not here: PBN is
// 1049. Adding one to a code is thus no way to reach its INV partner; use the constant.
inline constexpr std::int32_t EP_PBNINV = 1102;
inline constexpr std::int32_t EP_PCC = 1103;
inline constexpr std::int32_t EP_PCCINV = 1104;
inline constexpr std::int32_t EP_PCXINV = 1105;
inline constexpr std::int32_t EP_EXPN = 1106;
inline constexpr std::int32_t EP_PFDINV = 1107;
inline constexpr std::int32_t EP_PGA = 1108;
inline constexpr std::int32_t EP_PGAINV = 1109;
inline constexpr std::int32_t EP_PGE = 1110;
inline constexpr std::int32_t EP_PGEINV = 1111;
inline constexpr std::int32_t EP_PGU = 1112;
inline constexpr std::int32_t EP_PGUINV = 1113;
inline constexpr std::int32_t EP_PHGINV = 1114;
inline constexpr std::int32_t EP_PLA = 1115;
inline constexpr std::int32_t EP_PLAINV = 1116;
inline constexpr std::int32_t EP_PLG = 1117;
inline constexpr std::int32_t EP_PLGINV = 1118;
inline constexpr std::int32_t EP_LGT = 1119;
inline constexpr std::int32_t EP_LGTINV = 1120;
inline constexpr std::int32_t EP_LGNM = 1121;
inline constexpr std::int32_t EP_LGNMINV = 1122;
inline constexpr std::int32_t EP_NGBN = 1123;
inline constexpr std::int32_t EP_NGBNINV = 1124;
inline constexpr std::int32_t EP_NRM = 1125;
inline constexpr std::int32_t EP_PPT = 1126;
inline constexpr std::int32_t EP_PPTINV = 1127;
inline constexpr std::int32_t EP_PPSINV = 1128;
inline constexpr std::int32_t EP_PTDINV = 1129;
inline constexpr std::int32_t EP_TRIAN = 1130;
inline constexpr std::int32_t EP_UNIFM = 1131;
inline constexpr std::int32_t EP_PWB = 1132;
inline constexpr std::int32_t EP_PWBINV = 1133;
inline constexpr std::int32_t EP_NRMINV = 1134;
inline constexpr std::int32_t EP_TRIANINV = 1135;
inline constexpr std::int32_t EP_EXPNINV = 1136;
inline constexpr std::int32_t EP_UNIFMINV = 1137;
inline constexpr std::int32_t EP_MLTNMINV = 1138;
// Names ending in DENS fill 1139 to 1160 without a break, but a range test over that block misses
// three others: NORMSDENS at 1064, EP_BBDENS at 1170 and EP_PSSDENS at 1172.
inline constexpr std::int32_t EP_BTDENS = 1139;
inline constexpr std::int32_t EP_BNDENS = 1140;
inline constexpr std::int32_t EP_CCDENS = 1141;
inline constexpr std::int32_t EP_CXDENS = 1142;
inline constexpr std::int32_t EP_EXPDENS = 1143;
inline constexpr std::int32_t EP_FDENS = 1144;
inline constexpr std::int32_t EP_GADENS = 1145;
inline constexpr std::int32_t EP_GEDENS = 1146;
inline constexpr std::int32_t EP_GUDENS = 1147;
inline constexpr std::int32_t EP_HGDENS = 1148;
inline constexpr std::int32_t EP_LADENS = 1149;
inline constexpr std::int32_t EP_LGDENS = 1150;
inline constexpr std::int32_t EP_LGTDENS = 1151;
inline constexpr std::int32_t EP_LGNMDENS = 1152;
inline constexpr std::int32_t EP_NGBNDENS = 1153;
inline constexpr std::int32_t EP_NRMDENS = 1154;
inline constexpr std::int32_t EP_PTDENS = 1155;
inline constexpr std::int32_t EP_PSDENS = 1156;
inline constexpr std::int32_t EP_TDENS = 1157;
inline constexpr std::int32_t EP_TRIADENS = 1158;
inline constexpr std::int32_t EP_UNIFDENS = 1159;
inline constexpr std::int32_t EP_WBDENS = 1160;
inline constexpr std::int32_t EP_RADIANS = 1161;
inline constexpr std::int32_t EP_DEGREES = 1162;
inline constexpr std::int32_t EP_ROUND = 1163;
inline constexpr std::int32_t EP_ROUNDUP = 1164;
inline constexpr std::int32_t EP_ROUNDDOWN = 1165;
inline constexpr std::int32_t EP_ERF = 1166;
inline constexpr std::int32_t EP_PBN = 1167;
inline constexpr std::int32_t EP_PBB = 1168;
inline constexpr std::int32_t EP_PBBINV = 1169;
inline constexpr std::int32_t EP_BBDENS = 1170;
inline constexpr std::int32_t EP_PSS = 1171;
inline constexpr std::int32_t EP_PSSDENS = 1172;
inline constexpr std::int32_t EP_SSINV = 1173;
inline constexpr std::int32_t EP_POSD = 1174;
inline constexpr std::int32_t EP_SETS = 1175;
inline constexpr std::int32_t EP_CARD = 1176;
inline constexpr std::int32_t EP_STDEV = 1177;
inline constexpr std::int32_t EP_LMTD = 1178;
inline constexpr std::int32_t EP_RLMTD = 1179;
inline constexpr std::int32_t EP_LOGIT = 1180;
inline constexpr std::int32_t EP_ALLDIFF = 1181;
inline constexpr std::int32_t EP_SIGNPOWER = 1182;

// Both bounds are inclusive, and a word must lie between them before FIRSTCODE is subtracted to
// index MNEMONICS, because operator[] of std::array need not check. 1182 gives entry 182, the
// last; 999 would give -1, which becomes a huge unsigned index.
inline constexpr std::int32_t FIRSTCODE = 1000;
// Written out as a number, so it does not follow when a code is added. LASTCODE - FIRSTCODE + 1 =
// 183 has to equal the size of MNEMONICS: too many texts fail to compile, but too few leave empty
// entries at the end without an error.
inline constexpr std::int32_t LASTCODE = 1182;

// Mnemonics as dumps print them, entry k for code 1000 + k.
inline constexpr std::array<std::string_view, 183> MNEMONICS = {
    "NOOP", "PLUS", "MINUS", "MULTIPLY", "DIVIDE", "POWER", "EQUAL", "NOTEQUAL", "LTOREQ",
    "GTOREQ", "LTHAN", "GTHAN", "AND", "OR", "NOT", "PERCENT", "POSATE", "NEGATE", "ABS",
    "SQRT", "LOG10", "LN", "PI", "SIN", "COS", "TAN", "ATAN2", "ATAN", "ASIN", "ACOS", "EXP",
    "MOD", "E", "TRUE", "IF", "PSN", "PSL", "LGM", "SIGN", "FLOOR", "FPA", "FPL", "PEL", "PEB",
    "PPS", "PPL", "PTD", "PCX", "WRAP", "PBN", "PFS", "PFD", "PHG", "RAND", "USER", "SUM",
    "AVG", "MIN", "MAX", "NPV", "EXTAND", "EXTOR", "PUSHNUM", "PUSHVAR", "NORMSDENS", "NORMINV",
    "TRIAINV", "EXPOINV", "UNIFINV", "MULTINV", "USER", "SUMPROD", "SUMIF", "VLOOK", "PUSHNUM",
    "PUSHVAR", "MULTMULT", "SQR", "SINH", "COSH", "TANH", "ASINH", "ACOSH", "ATANH", "LOGB",
    "LOGX", "LNX", "TRUNC", "NORMSINV", "INT", "PUSHSTR", "VPUSHSTR", "PUSHRNDV", "PNORMPDF",
    "PNORMCDF", "LSQ", "LNPSNX", "LNCPSN", "XEXPNAX", "XNEXPMX", "EP_PBT", "EP_PBTINV",
    "EP_PBNINV", "EP_PCC", "EP_PCCINV", "EP_PCXINV", "EP_EXPN", "EP_PFDINV", "EP_PGA",
    "EP_PGAINV", "EP_PGE", "EP_PGEINV", "EP_PGU", "EP_PGUINV", "EP_PHGINV", "EP_PLA",
    "EP_PLAINV", "EP_PLG", "EP_PLGINV", "EP_LGT", "EP_LGTINV", "EP_LGNM", "EP_LGNMINV",
    "EP_NGBN", "EP_NGBNINV", "EP_NRM", "EP_PPT", "EP_PPTINV", "EP_PPSINV", "EP_PTDINV",
    "EP_TRIAN", "EP_UNIFM", "EP_PWB", "EP_PWBINV", "EP_NRMINV", "EP_TRIANINV", "EP_EXPNINV",
    "EP_UNIFMINV", "EP_MLTNMINV", "EP_BTDENS", "EP_BNDENS", "EP_CCDENS", "EP_CXDENS",
    "EP_EXPDENS", "EP_FDENS", "EP_GADENS", "EP_GEDENS", "EP_GUDENS", "EP_HGDENS", "EP_LADENS",
    "EP_LGDENS", "EP_LGTDENS", "EP_LGNMDENS", "EP_NGBNDENS", "EP_NRMDENS", "EP_PTDENS",
    "EP_PSDENS", "EP_TDENS", "EP_TRIADENS", "EP_UNIFDENS", "EP_WBDENS", "EP_RADIANS",
    "EP_DEGREES", "EP_ROUND", "EP_ROUNDUP", "EP_ROUNDDOWN", "EP_ERF", "EP_PBN", "EP_PBB",
    "EP_PBBINV", "EP_BBDENS", "EP_PSS", "EP_PSSDENS", "EP_SSINV", "EP_POSD", "EP_SETS",
    "EP_CARD", "EP_STDEV", "EP_LMTD", "EP_RLMTD", "EP_LOGIT", "EP_ALLDIFF", "EP_SIGNPOWER",
};

}  // namespace scalar_codes
