// Instruction code: the postfix program the compiler writes into CODEBLOCK and every
// reader of a compiled model steps through. One instruction is an operation word
// (-67..336) followed by inline operand words whose number the operation's layout fixes.
// Positions are 1-based word numbers.
#pragma once

#include <cstdint>
#include <cstring>
#include <span>
#include <string_view>

#include "engine/core/ksmtype.h"

// Defines the vocabulary of the instruction code and the interface for reading and writing it.
// Each operation has a number, and its CodeLayout tells how many operand words follow, so a reader
// can pass over instructions it does not handle by adding instructionLength to its position.
// Writers append through the icode emitters, which grow CODEBLOCK as needed, and correct words
// already written with setWord or patchJump. The numbers are also positions in the name and layout
// tables, so a change to a code has to be made in both tables as well.
inline constexpr std::int32_t OPCODE_MIN = -67;
// Raising this enlarges the layout table and moves the tails of INSTRNAMES. The new names must
// then be inserted before "INPUT", and a code that is not given a layout becomes Plain.
inline constexpr std::int32_t OPCODE_MAX = 336;
// Both ends count, hence the + 1: -67 is entry 0, 0 is entry 67 and 336 is entry 403.
inline constexpr std::int32_t NUMOPCODES = OPCODE_MAX - OPCODE_MIN + 1;  // 404
// Names that fill the field, such as "CHARTCONTOUR", touch the next one without a blank, so a
// listing has to cut by width and not by blanks.
inline constexpr std::int32_t OPNAMELEN = 12;
// Equal to the size of a 32-bit word, which emitTextOperand relies on when it copies this many
// bytes into one.
inline constexpr std::int32_t CHARSPERWORD = 4;  // packing of inline texts

// Operation codes. Where two codes share a listing name the constant tells them apart
// (OP_SPCORRSPEAR, OP_POWFN); "X" and "?" codes have no constant.
inline constexpr std::int32_t OP_ALLDIFF = -67;
inline constexpr std::int32_t OP_SPDSTSMST = -66;
inline constexpr std::int32_t OP_BLOCKROW = -65;
inline constexpr std::int32_t OP_SPDSTBTBN = -64;
inline constexpr std::int32_t OP_STOPGEN = -63;
inline constexpr std::int32_t OP_BEGINGEN = -62;
inline constexpr std::int32_t OP_PRIORITY = -61;
// Below 0, just four codes carry an operand, one word each: this one, LINEMARK, NOPPAREN and
// ROWNAME. The others there are a bare opcode.
inline constexpr std::int32_t OP_SPDISTTABLE = -60;
inline constexpr std::int32_t OP_BEGSUBSCR = -59;
inline constexpr std::int32_t OP_ENDSUBSCR = -58;
inline constexpr std::int32_t OP_SPDSTWILCOX = -57;
inline constexpr std::int32_t OP_SPDSTWEIBUL = -56;
inline constexpr std::int32_t OP_SPDSTSTBLPAR = -55;
inline constexpr std::int32_t OP_SPDSTPARETO = -54;
inline constexpr std::int32_t OP_SPDSTLOGIST = -53;
inline constexpr std::int32_t OP_SPDSTLOGNORM = -52;
inline constexpr std::int32_t OP_SPDSTLAPLACE = -51;
inline constexpr std::int32_t OP_SPDSTGUMBEL = -50;
inline constexpr std::int32_t OP_SPDSTGAMMA = -49;
inline constexpr std::int32_t OP_SPDSTCAUCHY = -48;
inline constexpr std::int32_t OP_SPDSTBETA = -47;
inline constexpr std::int32_t OP_SPDSTLOGR = -46;
inline constexpr std::int32_t OP_SPDSTNEGBINO = -45;
inline constexpr std::int32_t OP_SPDSTSTUDT = -44;
inline constexpr std::int32_t OP_SPDSTHYPRGEO = -43;
inline constexpr std::int32_t OP_SPDSTGEOM = -42;
inline constexpr std::int32_t OP_SPDSTFDIST = -41;
inline constexpr std::int32_t OP_SPDSTEXPO = -40;
inline constexpr std::int32_t OP_SPDSTCHIS = -39;
inline constexpr std::int32_t OP_SPDSTPOIS = -38;
inline constexpr std::int32_t OP_SPDSTBINO = -37;
inline constexpr std::int32_t OP_SPDSTTRIA = -36;
inline constexpr std::int32_t OP_SPDSTUNIF = -35;
inline constexpr std::int32_t OP_SPCORRSPEAR = -34;
inline constexpr std::int32_t OP_SPCORRLKEND = -33;
// Listed under the same name as -34, so a listing name cannot always be turned back into a code.
inline constexpr std::int32_t OP_SPCORRLPEAR = -32;
inline constexpr std::int32_t OP_SPSTGROW = -31;
inline constexpr std::int32_t OP_SPSMPSIZ = -30;
inline constexpr std::int32_t OP_SPDSTNRM = -29;
inline constexpr std::int32_t OP_SPTBLINST = -28;
inline constexpr std::int32_t OP_SPTBLOUTC = -27;
inline constexpr std::int32_t OP_SPTBLRNDV = -26;
inline constexpr std::int32_t OP_SPTBLSHAPE = -25;
inline constexpr std::int32_t OP_SPSTGRND = -24;
inline constexpr std::int32_t OP_SPSTGVAR = -23;
inline constexpr std::int32_t OP_CARD = -22;
inline constexpr std::int32_t OP_SOS3 = -21;
inline constexpr std::int32_t OP_SOS2 = -20;
inline constexpr std::int32_t OP_SOS1 = -19;
inline constexpr std::int32_t OP_SEMIC = -18;
inline constexpr std::int32_t OP_NOP = -17;
// Has two roles. As an opcode it takes one operand word; as the object of a pair in a data
// operation it marks a pair that the right-hand count leaves out.
inline constexpr std::int32_t OP_LINEMARK = -16;
// Its listing name "NOP )" has a blank inside, which trimming keeps.
inline constexpr std::int32_t OP_NOPPAREN = -15;
inline constexpr std::int32_t OP_SUBND = -14;
inline constexpr std::int32_t OP_SLBND = -13;
inline constexpr std::int32_t OP_WARN = -12;
inline constexpr std::int32_t OP_BIN = -11;
inline constexpr std::int32_t OP_FREE = -10;
inline constexpr std::int32_t OP_IMPORT = -9;
inline constexpr std::int32_t OP_BND = -8;
inline constexpr std::int32_t OP_ROWNAME = -7;
inline constexpr std::int32_t OP_GIN = -6;
inline constexpr std::int32_t OP_BEGCND = -5;
inline constexpr std::int32_t OP_ENDCND = -4;
inline constexpr std::int32_t OP_BEGFOR = -3;
inline constexpr std::int32_t OP_ENDFOR = -2;
inline constexpr std::int32_t OP_BEGROW = -1;
// Zero is a real opcode, so a zeroed word reads as the start of a two-word ENDROW. The words 0, 1
// end a row of type ROW_LE.
inline constexpr std::int32_t OP_ENDROW = 0;
// The one code whose length depends on the state: 1 + WORDSPERDBL words, so 3 when a double takes
// two.
inline constexpr std::int32_t OP_PUSHN = 1;
inline constexpr std::int32_t OP_PUSHV = 2;
// Three words long, unlike PUSHV, PUSHX and PUSHZ around it, which take two.
inline constexpr std::int32_t OP_PUSHS = 3;
inline constexpr std::int32_t OP_PUSHX = 4;
inline constexpr std::int32_t OP_PUSHZ = 5;
inline constexpr std::int32_t OP_SETUP = 6;
inline constexpr std::int32_t OP_GETNEXT = 7;
// Two words, as for IFGOTO. A forward target is not known yet when the jump is emitted; patchJump
// can fill in the operand word later.
inline constexpr std::int32_t OP_GOTO = 8;
inline constexpr std::int32_t OP_IFGOTO = 9;
// No operand, though the set instructions SETUP and GETNEXT before it each have one.
inline constexpr std::int32_t OP_POPSET = 10;
inline constexpr std::int32_t OP_PUSHINF = 11;
inline constexpr std::int32_t OP_PUSHATX = 12;
// Length varies with the text: 9 characters need 2 + 3 = 5 words, an empty text 2. emitText writes
// it.
inline constexpr std::int32_t OP_PUSHSTR = 13;
inline constexpr std::int32_t OP_WRITEFOR = 14;
inline constexpr std::int32_t OP_PUSHSETN = 15;
inline constexpr std::int32_t OP_PUSHSR = 16;
// Followed by a count and that many submodel numbers. With no submodels the count word 0 is still
// there, so the shortest form is 2 words.
inline constexpr std::int32_t OP_SOLVE = 17;
// Codes 18 to 20 before it are listed as "X" but have the Plain layout, so isValidOpcode accepts
// them and a walk steps over them by one word. The same goes for 23 to 30 and 46 to 50.
inline constexpr std::int32_t OP_NEGATE = 21;
inline constexpr std::int32_t OP_NOT = 22;
inline constexpr std::int32_t OP_ADD = 31;
inline constexpr std::int32_t OP_SUB = 32;
inline constexpr std::int32_t OP_MUL = 33;
inline constexpr std::int32_t OP_DIV = 34;
inline constexpr std::int32_t OP_POW = 35;
// The six comparisons are 36 to 41 without a gap; comparisonHolds evaluates them.
inline constexpr std::int32_t OP_CMPEQ = 36;
inline constexpr std::int32_t OP_CMPNE = 37;
inline constexpr std::int32_t OP_CMPLE = 38;
inline constexpr std::int32_t OP_CMPGE = 39;
inline constexpr std::int32_t OP_CMPLT = 40;
inline constexpr std::int32_t OP_CMPGT = 41;
// Whether comparison op holds for order -1, 0 or 1 (left below, equal to, above right).
constexpr bool comparisonHolds(std::int32_t op, int order) {
    // The caller compares once and passes the sign. For 3 against 5 the order is -1, so CMPLE,
    // CMPLT and CMPNE hold and the other three do not.
    switch (op) {
    case OP_CMPEQ: return order == 0;
    case OP_CMPNE: return order != 0;
    case OP_CMPLE: return order <= 0;
    case OP_CMPGE: return order >= 0;
    case OP_CMPLT: return order < 0;
    // Takes CMPGT and also any code that is not a comparison, so the caller has to make sure op is
    // one of the six.
    default: return order > 0;
    }
}
inline constexpr std::int32_t OP_AND = 42;
inline constexpr std::int32_t OP_OR = 43;
inline constexpr std::int32_t OP_MAX = 44;
inline constexpr std::int32_t OP_MIN = 45;
inline constexpr std::int32_t OP_ABS = 51;
inline constexpr std::int32_t OP_SIN = 52;
inline constexpr std::int32_t OP_COS = 53;
inline constexpr std::int32_t OP_TAN = 54;
inline constexpr std::int32_t OP_LOG = 55;
inline constexpr std::int32_t OP_EXP = 56;
inline constexpr std::int32_t OP_FPA = 57;
inline constexpr std::int32_t OP_FPL = 58;
inline constexpr std::int32_t OP_PSN = 59;
inline constexpr std::int32_t OP_PSL = 60;
inline constexpr std::int32_t OP_PBN = 61;
inline constexpr std::int32_t OP_PEL = 62;
inline constexpr std::int32_t OP_PEB = 63;
inline constexpr std::int32_t OP_PPS = 64;
inline constexpr std::int32_t OP_PPL = 65;
inline constexpr std::int32_t OP_PFS = 66;
inline constexpr std::int32_t OP_PTD = 67;
inline constexpr std::int32_t OP_PCX = 68;
inline constexpr std::int32_t OP_PFD = 69;
inline constexpr std::int32_t OP_LGM = 70;
inline constexpr std::int32_t OP_SIGN = 71;
inline constexpr std::int32_t OP_FLOOR = 72;
inline constexpr std::int32_t OP_PHG = 73;
inline constexpr std::int32_t OP_WRAP = 74;
// SMAX and SMIN carry one operand word, whereas MAX and MIN have none; they cannot be swapped in
// written code without moving the words behind them.
inline constexpr std::int32_t OP_SMAX = 75;
inline constexpr std::int32_t OP_SMIN = 76;
inline constexpr std::int32_t OP_RAND = 77;
inline constexpr std::int32_t OP_USER = 78;
inline constexpr std::int32_t OP_IN = 79;
inline constexpr std::int32_t OP_IF = 80;
inline constexpr std::int32_t OP_SQRT = 81;
// Shares the listing name "POW" with code 35; both are a bare opcode.
inline constexpr std::int32_t OP_POWFN = 82;
inline constexpr std::int32_t OP_SQR = 83;
inline constexpr std::int32_t OP_MOD = 84;
inline constexpr std::int32_t OP_DUAL = 85;
inline constexpr std::int32_t OP_STATUS = 86;
inline constexpr std::int32_t OP_RANGEU = 87;
inline constexpr std::int32_t OP_RANGED = 88;
inline constexpr std::int32_t OP_FORMAT = 89;
inline constexpr std::int32_t OP_STRLEN = 90;
inline constexpr std::int32_t OP_NEWLINE = 91;
inline constexpr std::int32_t OP_ITERS = 92;
inline constexpr std::int32_t OP_NAME = 93;
inline constexpr std::int32_t OP_WRITE = 94;
inline constexpr std::int32_t OP_INDEX = 95;
inline constexpr std::int32_t OP_NONZ = 96;
inline constexpr std::int32_t OP_TYPE = 97;
inline constexpr std::int32_t OP_CLASS = 98;
inline constexpr std::int32_t OP_IFC = 99;
inline constexpr std::int32_t OP_SET = 100;
inline constexpr std::int32_t OP_STOP = 101;
inline constexpr std::int32_t OP_OKBOX = 102;
inline constexpr std::int32_t OP_PAUSE = 103;
inline constexpr std::int32_t OP_DIVERT = 104;
// Has no operand, while its neighbours from SET to DIVERT and APISET have one each.
inline constexpr std::int32_t OP_RELEASE = 105;
inline constexpr std::int32_t OP_APISET = 106;
inline constexpr std::int32_t OP_NORMSINV = 107;
inline constexpr std::int32_t OP_LOG10 = 108;
inline constexpr std::int32_t OP_PI = 109;
inline constexpr std::int32_t OP_ATAN2 = 110;
inline constexpr std::int32_t OP_ATAN = 111;
inline constexpr std::int32_t OP_ASIN = 112;
inline constexpr std::int32_t OP_ACOS = 113;
inline constexpr std::int32_t OP_NORMSDENS = 114;
inline constexpr std::int32_t OP_NORMINV = 115;
inline constexpr std::int32_t OP_TRIAINV = 116;
inline constexpr std::int32_t OP_EXPOINV = 117;
inline constexpr std::int32_t OP_UNIFINV = 118;
// The one code from 107 to 128 with an operand word.
inline constexpr std::int32_t OP_MULTINV = 119;
inline constexpr std::int32_t OP_SINH = 120;
inline constexpr std::int32_t OP_COSH = 121;
inline constexpr std::int32_t OP_TANH = 122;
inline constexpr std::int32_t OP_ASINH = 123;
inline constexpr std::int32_t OP_ACOSH = 124;
inline constexpr std::int32_t OP_ATANH = 125;
inline constexpr std::int32_t OP_LOGB = 126;
inline constexpr std::int32_t OP_TIME = 127;
inline constexpr std::int32_t OP_OBJBND = 128;
inline constexpr std::int32_t OP_SOLU = 129;
inline constexpr std::int32_t OP_SPLDSCEN = 130;
inline constexpr std::int32_t OP_SPNMSCEN = 131;
inline constexpr std::int32_t OP_SPPRSCEN = 132;
// The seven codes before it, 133 to 139, are Invalid, so a walk that meets one gets length 0.
inline constexpr std::int32_t OP_PROCPTR = 140;
// OLE, ODBC, TEXT, POINTER, READLN, READRM, R and GET share the data-operation layout: 4 fixed
// words, then object pairs if the direction is output.
inline constexpr std::int32_t OP_OLE = 141;
inline constexpr std::int32_t OP_ODBC = 142;
inline constexpr std::int32_t OP_TEXT = 143;
// DEBUG, PICTURE and GEN take a submodel list like SOLVE, but SMPI between them takes a single
// operand word.
inline constexpr std::int32_t OP_DEBUG = 150;
inline constexpr std::int32_t OP_PICTURE = 151;
inline constexpr std::int32_t OP_SMPI = 152;
inline constexpr std::int32_t OP_GEN = 153;
// A count and then that many pairs, as for SORT: 2 pairs make 2 + 4 = 6 words.
inline constexpr std::int32_t OP_RANK = 154;
inline constexpr std::int32_t OP_PSHATREF = 155;
inline constexpr std::int32_t OP_PSHSTREF = 156;
inline constexpr std::int32_t OP_POINTER = 159;
inline constexpr std::int32_t OP_ROWVEC = 160;
inline constexpr std::int32_t OP_SIZE = 161;
// A bare opcode, between SIZE with one operand and GENXDE with a submodel list.
inline constexpr std::int32_t OP_DUPETOS = 162;
inline constexpr std::int32_t OP_GENXDE = 163;
inline constexpr std::int32_t OP_GENDUAL = 164;
inline constexpr std::int32_t OP_SMPS = 165;
inline constexpr std::int32_t OP_GENSCEN = 166;
inline constexpr std::int32_t OP_PUSHSUBM = 167;
inline constexpr std::int32_t OP_STATS = 168;
inline constexpr std::int32_t OP_CHART = 169;
inline constexpr std::int32_t OP_PUSHDEFARG = 170;
// From here to 236 run three blocks of 22 codes in the same order of distributions: PDF, INV, CDF.
// The INV code is the PDF code + 22 and the CDF code + 44; PNORMPDF is 181, PNORMINV 203 and
// PNORMCDF 225. An insertion in one block would break that spacing.
inline constexpr std::int32_t OP_PBETAPDF = 171;
inline constexpr std::int32_t OP_PCACYPDF = 172;
inline constexpr std::int32_t OP_PCHISPDF = 173;
inline constexpr std::int32_t OP_PEXPOPDF = 174;
inline constexpr std::int32_t OP_PFDSTPDF = 175;
inline constexpr std::int32_t OP_PGAMMPDF = 176;
inline constexpr std::int32_t OP_PGMBLPDF = 177;
inline constexpr std::int32_t OP_PLAPLPDF = 178;
inline constexpr std::int32_t OP_PLGSTPDF = 179;
inline constexpr std::int32_t OP_PLOGNPDF = 180;
inline constexpr std::int32_t OP_PNORMPDF = 181;
inline constexpr std::int32_t OP_PPRTOPDF = 182;
inline constexpr std::int32_t OP_PSTUTPDF = 183;
inline constexpr std::int32_t OP_PTRIAPDF = 184;
inline constexpr std::int32_t OP_PUNIFPDF = 185;
inline constexpr std::int32_t OP_PWEIBPDF = 186;
inline constexpr std::int32_t OP_PBINOPDF = 187;
inline constexpr std::int32_t OP_PGEOMPDF = 188;
inline constexpr std::int32_t OP_PHYPGPDF = 189;
inline constexpr std::int32_t OP_PLOGRPDF = 190;
inline constexpr std::int32_t OP_PNEGBPDF = 191;
inline constexpr std::int32_t OP_PPOISPDF = 192;
inline constexpr std::int32_t OP_PBETAINV = 193;
inline constexpr std::int32_t OP_PCACYINV = 194;
inline constexpr std::int32_t OP_PCHISINV = 195;
inline constexpr std::int32_t OP_PEXPOINV = 196;
inline constexpr std::int32_t OP_PFDSTINV = 197;
inline constexpr std::int32_t OP_PGAMMINV = 198;
inline constexpr std::int32_t OP_PGMBLINV = 199;
inline constexpr std::int32_t OP_PLAPLINV = 200;
inline constexpr std::int32_t OP_PLGSTINV = 201;
inline constexpr std::int32_t OP_PLOGNINV = 202;
inline constexpr std::int32_t OP_PNORMINV = 203;
inline constexpr std::int32_t OP_PPRTOINV = 204;
inline constexpr std::int32_t OP_PSTUTINV = 205;
inline constexpr std::int32_t OP_PTRIAINV = 206;
inline constexpr std::int32_t OP_PUNIFINV = 207;
inline constexpr std::int32_t OP_PWEIBINV = 208;
inline constexpr std::int32_t OP_PBINOINV = 209;
inline constexpr std::int32_t OP_PGEOMINV = 210;
inline constexpr std::int32_t OP_PHYPGINV = 211;
inline constexpr std::int32_t OP_PLOGRINV = 212;
inline constexpr std::int32_t OP_PNEGBINV = 213;
inline constexpr std::int32_t OP_PPOISINV = 214;
inline constexpr std::int32_t OP_PBETACDF = 215;
inline constexpr std::int32_t OP_PCACYCDF = 216;
inline constexpr std::int32_t OP_PCHISCDF = 217;
inline constexpr std::int32_t OP_PEXPOCDF = 218;
inline constexpr std::int32_t OP_PFDSTCDF = 219;
inline constexpr std::int32_t OP_PGAMMCDF = 220;
inline constexpr std::int32_t OP_PGMBLCDF = 221;
inline constexpr std::int32_t OP_PLAPLCDF = 222;
inline constexpr std::int32_t OP_PLGSTCDF = 223;
inline constexpr std::int32_t OP_PLOGNCDF = 224;
inline constexpr std::int32_t OP_PNORMCDF = 225;
inline constexpr std::int32_t OP_PPRTOCDF = 226;
inline constexpr std::int32_t OP_PSTUTCDF = 227;
inline constexpr std::int32_t OP_PTRIACDF = 228;
inline constexpr std::int32_t OP_PUNIFCDF = 229;
inline constexpr std::int32_t OP_PWEIBCDF = 230;
inline constexpr std::int32_t OP_PBINOCDF = 231;
inline constexpr std::int32_t OP_PGEOMCDF = 232;
inline constexpr std::int32_t OP_PHYPGCDF = 233;
inline constexpr std::int32_t OP_PLOGRCDF = 234;
inline constexpr std::int32_t OP_PNEGBCDF = 235;
inline constexpr std::int32_t OP_PPOISCDF = 236;
// The offsets of 22 and 44 end here. For PBTBN and PSMST the PDF, INV and CDF codes follow one
// another directly: 237, 238, 239 and 240, 241, 242.
inline constexpr std::int32_t OP_PBTBNPDF = 237;
inline constexpr std::int32_t OP_PBTBNINV = 238;
inline constexpr std::int32_t OP_PBTBNCDF = 239;
inline constexpr std::int32_t OP_PSMSTPDF = 240;
inline constexpr std::int32_t OP_PSMSTINV = 241;
inline constexpr std::int32_t OP_PSMSTCDF = 242;
// Follows the Invalid codes 243 to 249. The three row marks 250 to 252 are bare opcodes, and from
// SPCHANCE on to CHARTGANTT one operand word follows.
inline constexpr std::int32_t OP_CONVEXROW = 250;
inline constexpr std::int32_t OP_QCONVEXROW = 251;
inline constexpr std::int32_t OP_CONCAVEROW = 252;
inline constexpr std::int32_t OP_SPCHANCE = 253;
inline constexpr std::int32_t OP_EXECPROC = 254;
inline constexpr std::int32_t OP_INSERT = 255;
inline constexpr std::int32_t OP_CHARTBAR = 256;
inline constexpr std::int32_t OP_CHARTBUBBLE = 257;
inline constexpr std::int32_t OP_CHARTCONTOUR = 258;
inline constexpr std::int32_t OP_CHARTCURVE = 259;
inline constexpr std::int32_t OP_CHARTHIST = 260;
inline constexpr std::int32_t OP_CHARTLINE = 261;
inline constexpr std::int32_t OP_CHARTNETARC = 262;
inline constexpr std::int32_t OP_CHARTNETNODE = 263;
inline constexpr std::int32_t OP_CHARTPIE = 264;
inline constexpr std::int32_t OP_CHARTRADAR = 265;
inline constexpr std::int32_t OP_CHARTSCATTER = 266;
inline constexpr std::int32_t OP_CHARTSURFACE = 267;
inline constexpr std::int32_t OP_CHARTPCURVE = 268;
// Cut to the 12 characters of a listing entry, as are the names of 270 and 272.
inline constexpr std::int32_t OP_CHARTPCONTOU = 269;
inline constexpr std::int32_t OP_CHARTPSURFAC = 270;
inline constexpr std::int32_t OP_CHARTTORNADO = 271;
inline constexpr std::int32_t OP_CHARTSPACETI = 272;
inline constexpr std::int32_t OP_CHARTSVBAR = 273;
inline constexpr std::int32_t OP_CHARTSHBAR = 274;
inline constexpr std::int32_t OP_CHARTGANTT = 275;
// This code and those up to STMNOW have no operand, in contrast to STM2YMDHMS at 311, which has
// one.
inline constexpr std::int32_t OP_YMD2STM = 280;
inline constexpr std::int32_t OP_STM2YR = 281;
inline constexpr std::int32_t OP_STM2MON = 282;
inline constexpr std::int32_t OP_STM2DAY = 283;
inline constexpr std::int32_t OP_STM2HR = 284;
inline constexpr std::int32_t OP_STM2MIN = 285;
inline constexpr std::int32_t OP_STM2SEC = 286;
inline constexpr std::int32_t OP_STM2DWK = 287;
inline constexpr std::int32_t OP_STMNOW = 288;
inline constexpr std::int32_t OP_TABLE = 294;
inline constexpr std::int32_t OP_INTEGRAL = 295;
inline constexpr std::int32_t OP_INT = 296;
inline constexpr std::int32_t OP_ROUND = 297;
inline constexpr std::int32_t OP_ROUNDUP = 298;
inline constexpr std::int32_t OP_ROUNDDOWN = 299;
inline constexpr std::int32_t OP_POSD = 300;  // one operand word: the attribute
inline constexpr std::int32_t OP_SPMEAN = 301;
inline constexpr std::int32_t OP_SPSTDDEV = 302;
inline constexpr std::int32_t OP_SPMIN = 303;
inline constexpr std::int32_t OP_SPMAX = 304;
inline constexpr std::int32_t OP_SORT = 305;
// Codes 311 to 319 take one operand word; MTXMUL at 320 takes none.
inline constexpr std::int32_t OP_STM2YMDHMS = 311;
inline constexpr std::int32_t OP_EIGEN = 312;
inline constexpr std::int32_t OP_CHOLESKY = 313;
inline constexpr std::int32_t OP_INVERT = 314;
inline constexpr std::int32_t OP_TRANSPOSE = 315;
inline constexpr std::int32_t OP_DETERM_MTX = 316;
inline constexpr std::int32_t OP_DETERM_SCLR = 317;
inline constexpr std::int32_t OP_REGRESS = 318;
inline constexpr std::int32_t OP_QRAND = 319;
inline constexpr std::int32_t OP_MTXMUL = 320;
inline constexpr std::int32_t OP_PUSHDUMMYVAR = 321;
inline constexpr std::int32_t OP_ENDPROC = 322;
// The only code with two texts inside. Its length is 4 words plus the packed words of both texts,
// so the second text can be found only by measuring the first.
inline constexpr std::int32_t OP_ITERATESET = 323;
inline constexpr std::int32_t OP_READLN = 324;
inline constexpr std::int32_t OP_READRM = 325;
inline constexpr std::int32_t OP_NEXTKBEST = 326;
inline constexpr std::int32_t OP_QRFACTOR = 327;
inline constexpr std::int32_t OP_RCMD = 328;
inline constexpr std::int32_t OP_R = 329;
inline constexpr std::int32_t OP_LMTD = 330;
inline constexpr std::int32_t OP_RLMTD = 331;
inline constexpr std::int32_t OP_SIGNPOWER = 332;
inline constexpr std::int32_t OP_SOLVERLOG = 333;
inline constexpr std::int32_t OP_NULLSET = 334;
inline constexpr std::int32_t OP_GET = 335;
// Equal to OPCODE_MAX. A code above it is outside the tables and counts as Invalid until that
// constant is raised.
inline constexpr std::int32_t OP_VERSION = 336;

// Row types, the operand of ENDROW.
inline constexpr std::int32_t ROW_MIN = -2;
// Listed as "GT", and ROW_LE as "LT", although the names here include equality. The value is also
// the place in the list of two-letter codes, so the order of the types must not change.
inline constexpr std::int32_t ROW_GE = -1;
inline constexpr std::int32_t ROW_EQ = 0;
inline constexpr std::int32_t ROW_LE = 1;
inline constexpr std::int32_t ROW_MAX = 2;
inline constexpr std::int32_t ROW_DECL = 3;  // "VT"
// The upper bound that rowTypeCode tests; a further type needs its two letters at the end of
// INSTRNAMES and a longer INSTRNAMESLEN.
inline constexpr std::int32_t ROW_CALC = 4;  // "ST"

// Data-operation directions and the special objects of an output pair.
inline constexpr std::int32_t DATA_INPUT = 0;
// A direction other than these two makes instructionLength return 0.
inline constexpr std::int32_t DATA_OUTPUT = 1;
// The special objects are negative words in the first place of a pair. A new one must not be -16,
// which would be taken for a line mark and not counted.
inline constexpr std::int32_t OUTOBJ_STATUS = -1;
inline constexpr std::int32_t OUTOBJ_ITERS = -2;
inline constexpr std::int32_t OUTOBJ_TIME = -3;
inline constexpr std::int32_t OUTOBJ_OBJBND = -4;
inline constexpr std::int32_t OUTOBJ_VERSION = -5;

// INSTRNAMES: 404 names of 12 characters (code c at entry c + 67), then the direction
// names "INPUT   OUTPUT  " and the row-type codes "MNGTEQLTMXVTST".
inline constexpr std::int32_t INSTRNAMESLEN = NUMOPCODES * OPNAMELEN + 16 + 14;
// 4848 + 16 + 14 = 4878 characters, and one more for the terminator of the literal.
extern const char INSTRNAMES[INSTRNAMESLEN + 1];

// The operand layouts of the instruction format.
enum class CodeLayout : std::int8_t {
    // Kept first so that its value is zero.
    Invalid,       // outside -67..336 or a code no compiled model contains
    Plain,         // opcode only
    OneInt,        // one integer (row type, number, count, distance ...)
    Number,        // PUSHN: one inline double in WORDSPERDBL words
    Attribute,     // PUSHS: position among the set's attributes, set number
    Text,          // PUSH STR: L, then ceil(L/4) packed words
    SubmodelList,  // n, then n submodel numbers
    DataOp,        // direction, LHS count, RHS count, output pairs
    RankSort,      // n, then n (number, kind) pairs
    IterateSet,    // set number, two inline texts
};

// Accepts any integer and answers Invalid outside the range, so words from a program can be passed
// without a test beforehand.
CodeLayout codeLayout(std::int32_t code);
// Says only that the layout is known. It does not look at operands or at whether they fit the
// code; instructionLength does that.
inline bool isValidOpcode(std::int32_t code) { return codeLayout(code) != CodeLayout::Invalid; }
// The 12-character name of a code, blank-padded; empty for a code outside -67..336.
std::string_view instructionName(std::int32_t code);
// The same with its trailing blanks cut.
std::string_view instructionNameTrimmed(std::int32_t code);
// The two-letter code of a row type -2..4; empty outside.
std::string_view rowTypeCode(std::int32_t type);
// Rounds up: 0 characters give 0 words, 1 to 4 give 1, and 5 give 2. The length must not be
// negative, which the readers test before calling.
inline std::int32_t textWords(std::int32_t len) { return (len + CHARSPERWORD - 1) / CHARSPERWORD; }

// Length in words of the instruction at position p of code[1..end] (code[0] is word 1);
// 0 when the code is invalid or the instruction runs past end.
std::int32_t instructionLength(std::span<const std::int32_t> code, std::int32_t p,
                               std::int32_t wordsPerDbl);
// The characters of an inline text whose count word is at position q.
std::string_view inlineText(std::span<const std::int32_t> code, std::int32_t q);

extern "C" {
// The 8 bytes of a double into / out of the WORDSPERDBL words at `words`, byte for byte;
// nothing happens when WORDSPERDBL < 1.
void PUTINLINEDBL(KSMTYPE* state, const double* value, std::int32_t* words);
// With one word per double the other half of the result is zero, not what *value held before.
void GETINLINEDBL(KSMTYPE* state, const std::int32_t* words, double* value);
}

namespace icode {
// GETINLINEDBL for the walks that read a number at every other instruction: the layout
// of two or more words is copied here, any other is left to the routine.
inline void getInlineDouble(KSMTYPE* state, const std::int32_t* words, double* value) {
    // From two words up the routine would copy the same 8 bytes, so the shortcut gives the same
    // number. A byte copy is needed because a word address need not be aligned for a double.
    if (state->WORDSPERDBL >= 2)
        std::memcpy(value, words, sizeof(double));
    else
        GETINLINEDBL(state, words, value);
}
}  // namespace icode

// Emitting into CODEBLOCK. Each emitter appends at NUMINS + 1 and returns 0, or the
// SETBLK status when the block could not grow (NUMINS then unchanged).
namespace icode {
// Size of the first block, from which the doubling starts.
inline constexpr std::int32_t MINCAPACITY = 1000;
// Not a limit on the length of a statement: the emitters check the room again for every append and
// grow the block when a statement needs more.
inline constexpr std::int32_t HEADROOM = 256;

// The room check at the start of a statement: at or above capacity - 256 words the
// capacity doubles, to at least 1000 words.
std::int32_t makeRoom(std::int32_t* pool, KSMTYPE* state);
// Takes words already put together, without a check that they form a whole instruction; that is up
// to the caller.
std::int32_t emit(std::int32_t* pool, KSMTYPE* state, std::span<const std::int32_t> words);
std::int32_t emitOp(std::int32_t* pool, KSMTYPE* state, std::int32_t op);
// Suits the codes with the OneInt layout. The number of operands is not compared with the layout,
// so a wrong overload gives code that later walks misread.
std::int32_t emitOp(std::int32_t* pool, KSMTYPE* state, std::int32_t op, std::int32_t operand);
std::int32_t emitOp(std::int32_t* pool, KSMTYPE* state, std::int32_t op, std::int32_t a,
                    std::int32_t b);
// Reads WORDSPERDBL from the state, so that value must be the same when the code is read.
std::int32_t emitNumber(std::int32_t* pool, KSMTYPE* state, double value);   // PUSHN x
std::int32_t emitText(std::int32_t* pool, KSMTYPE* state, std::string_view text);  // PUSH STR
// Only the text operand (L and the packed words), for ITERATESET and the like.
std::int32_t emitTextOperand(std::int32_t* pool, KSMTYPE* state, std::string_view text);

// Word p of CODEBLOCK (1-based, p <= NUMINS).
std::int32_t word(std::int32_t* pool, const KSMTYPE* state, std::int32_t p);
// Overwrites a word and leaves NUMINS alone, so p must be a word that has already been emitted. A
// changed opcode must keep its length, or the words behind it are read wrongly.
void setWord(std::int32_t* pool, KSMTYPE* state, std::int32_t p, std::int32_t value);
// A jump's operand at word p made to reach target: target - p.
void patchJump(std::int32_t* pool, KSMTYPE* state, std::int32_t operandPos,
               std::int32_t target);
// The used words of CODEBLOCK as a span (valid until the next allocation).
std::span<const std::int32_t> words(std::int32_t* pool, const KSMTYPE* state);
}  // namespace icode
