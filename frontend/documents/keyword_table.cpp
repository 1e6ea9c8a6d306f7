/*
 * Holds the keyword list, sorts a copy of it into one block of fixed-width slots and answers
 * whether a word is in it. Build must succeed before a lookup can find anything: it copies the
 * list, sorts the slots in place and only then stores the block and its count. IsKeyword searches
 * by halving, so it depends on that order and on strcmp being used for both sorting and searching.
 * The application object shares one finished table and forwards its own calls to it.
 */
#include "frontend/documents/keyword_table.h"

#include <cctype>
#include <cstring>
#include <memory>
#include <new>
#include <vector>

#include "frontend/app/kesmo_app.h"

namespace {

// The order here is free, because Build sorts its copy. The entries must be upper case, since
// lookups raise the word first, and at most 15 characters long: "@CHARTSPACETIME" with its NUL
// fills a 16-byte slot exactly.
constexpr const char* kKeywords[kKeywordCount] = {
    "@SIZE", "@FOR", "@SUM", "@MAX", "@MIN", "@ABS", "@SIN", "@COS", "@TAN", "@LOG", "@EXP",
    "@FPA", "@FPL", "@PSN", "@PSL", "@PBN", "@PEL", "@PEB", "@PPS", "@PPL", "@PFS", "@PTD", "@PCX",
    "@PFD", "@LGM", "@SIGN", "@FLOOR", "@PHG", "@WRAP", "@SMAX", "@SMIN", "@RAND", "@USER", "@IN",
    "@GIN", "@BND", "@BIN", "@FREE", "@WARN", "@INTEGRAL", "@IMPORT", "@WKX", "@OLE", "@ODBC",
    "@TEXT", "@INDEX", "DATA", "ENDDATA", "SETS", "ENDSETS", "INIT", "ENDINIT", "TITLE", "@STATUS",
    "@DUAL", "@RANGEU", "@RANGED", "@PRIORITY", "@POINTER", "END", "MODEL", "MIN", "MAX", "@QRAND",
    "@IF", "@FILE", "@WRITE", "@FORMAT", "@STRLEN", "@ITERS", "@NAME", "@WRITEFOR", "@RIM",
    "@NONZ", "@TYPE", "@CLASS", "CALC", "ENDCALC", "PROCEDURE", "ENDPROCEDURE", "@PROD",
    "@NEWLINE", "@SQRT", "@POW", "@MOD", "@SQR", "@TABLE", "@IFC", "@ELSE", "@INT", "@ROUND",
    "@ROUNDUP", "@ROUNDDOWN", "@SOLVE", "SUBMODEL", "ENDSUBMODEL", "@WHILE", "@SET", "@GEN",
    "@PIC", "@SMPI", "@STOP", "@PAUSE", "@OKBOX", "@BREAK", "@DIVERT", "@RELEASE", "@APISET",
    "@NORMSINV", "@SEMIC", "@SOS1", "@SOS2", "@SOS3", "@CARD", "@NORMSDENS", "@NORMINV",
    "@TRIAINV", "@EXPOINV", "@UNIFINV", "@MULTINV", "@SINH", "@COSH", "@TANH", "@ASINH", "@ACOSH",
    "@ATANH", "@LOGB", "@RANK", "@TIME", "@OBJBND", "@SOLU", "@LOG10", "@CHART", "@YMD2STM",
    "@STM2YR", "@STM2MON", "@STM2DAY", "@STM2HR", "@STM2MIN", "@STM2SEC", "@STM2DWK", "@STMNOW",
    "@ATAN2", "@ATAN", "@ACOS", "@ASIN", "@DEBUG", "@SPSTGVAR", "@SPSTGRNDV", "@SPTABLESHAPE",
    "@SPTABLEOUTC", "@SPTABLEINST", "@SPTABLERNDV", "@SPDISTNORM", "@SPSAMPSIZE", "@SPSTGROW",
    "@SPDISTUNIF", "@SPDISTTRIA", "@SPDISTBINO", "@SPDISTPOIS", "@SPDISTCHIS", "@SPDISTEXPO",
    "@SPDISTFDST", "@SPDISTGEOM", "@SPDISTHYPG", "@SPDISTSTUT", "@SPLOADSCENE", "@SPNUMSCENE",
    "@SPPRBSCENE", "@GENDUAL", "@GENXDET", "@SMPS", "@PI", "@SPDISTNEGB", "@SPDISTLOGR",
    "@SPDISTBETA", "@SPDISTCACY", "@SPDISTGAMM", "@SPDISTGMBL", "@SPDISTLAPL", "@SPDISTLOGN",
    "@SPDISTLGST", "@SPDISTPRTO", "@SPDISTWEIB", "@SPDISTBTBN", "@SPDISTSMST", "@GENSCENE",
    "@SPCORRPEARSON", "@SPCORRKENDALL", "@SPCORRSPEARMAN", "@SPDISTTABLE", "@STATS", "@SPCHANCE",
    "@PBETAPDF", "@PCACYPDF", "@PCHISPDF", "@PEXPOPDF", "@PFDSTPDF", "@PGAMMPDF", "@PGMBLPDF",
    "@PLAPLPDF", "@PLGSTPDF", "@PLOGNPDF", "@PNORMPDF", "@PPRTOPDF", "@PSTUTPDF", "@PTRIAPDF",
    "@PUNIFPDF", "@PWEIBPDF", "@PBINOPDF", "@PGEOMPDF", "@PHYPGPDF", "@PLOGRPDF", "@PNEGBPDF",
    "@PPOISPDF", "@PBETAINV", "@PCACYINV", "@PCHISINV", "@PEXPOINV", "@PFDSTINV", "@PGAMMINV",
    "@PGMBLINV", "@PLAPLINV", "@PLGSTINV", "@PLOGNINV", "@PNORMINV", "@PPRTOINV", "@PSTUTINV",
    "@PTRIAINV", "@PUNIFINV", "@PWEIBINV", "@PBINOINV", "@PGEOMINV", "@PHYPGINV", "@PLOGRINV",
    "@PNEGBINV", "@PPOISINV", "@PBETACDF", "@PCACYCDF", "@PCHISCDF", "@PEXPOCDF", "@PFDSTCDF",
    "@PGAMMCDF", "@PGMBLCDF", "@PLAPLCDF", "@PLGSTCDF", "@PLOGNCDF", "@PNORMCDF", "@PPRTOCDF",
    "@PSTUTCDF", "@PTRIACDF", "@PUNIFCDF", "@PWEIBCDF", "@PBINOCDF", "@PGEOMCDF", "@PHYPGCDF",
    "@PLOGRCDF", "@PNEGBCDF", "@PPOISCDF", "@PBTBNPDF", "@PBTBNCDF", "@PBTBNINV", "@PSMSTCDF",
    "@PSMSTPDF", "@PSMSTINV", "@INSERT", "@BLOCKROW", "@CHARTBAR", "@CHARTBUBBLE", "@CHARTCURVE",
    "@CHARTCONTOUR", "@CHARTHISTO", "@CHARTLINE", "@CHARTNETNODE", "@CHARTNETARC", "@CHARTPIE",
    "@CHARTRADAR", "@CHARTSCATTER", "@CHARTSURFACE", "@CHARTPCURVE", "@CHARTPSURFACE",
    "@CHARTPCONTOUR", "@SPMEAN", "@SPSTDDEV", "@SPMIN", "@SPMAX", "@POSD", "@CHARTTORNADO",
    "@SORT", "@EIGEN", "@CHOLESKY", "@INVERSE", "@TRANSPOSE", "@DETERMINANT", "@REGRESS",
    "@STM2YMD", "@MTXMUL", "@READLN", "@READRM", "@NEXTKBEST", "@QRFACTOR", "@CHARTSPACETIME",
    "@ALLDIFF", "@CHARTSVBAR", "@CHARTSHBAR", "@CHARTGANTT", "@RCMD", "@SIGNPOWER", "@LMTD",
    "@RLMTD", "@SOLVERLOG", "@R", "@NULLSET", "@INPUT", "@VERSION",
};

}  // namespace

// Copies without a length check, so the caller must supply kKeywordCount addresses, each with room
// for kKeywordWidth bytes.
void FillKeywordList(char* slotAddresses[kKeywordCount]) {
  for (int i = 0; i < kKeywordCount; ++i) std::strcpy(slotAddresses[i], kKeywords[i]);
}

void GetKeywordTableSize(int* width, int* count) {
  *width = kKeywordWidth;
  *count = kKeywordCount;
}

int KeywordTable::Build() {
  int width = 0;
  int count = 0;
  GetKeywordTableSize(&width, &count);
  m_nKeywordWidth = width;
  // The old table is dropped before memory is requested. If an allocation fails, the count stays 0
  // and IsKeyword finds nothing instead of reading a missing block.
  m_nKeywordCount = 0;
  m_pKeywordTable.reset();
  // The nothrow form returns null when memory is short, which the test below turns into 0. The
  // trailing parentheses zero the block.
  auto table = std::unique_ptr<char[]>(new (std::nothrow) char[std::size_t(count) * width]());
  auto swap = std::unique_ptr<char[]>(new (std::nothrow) char[width]);
  if (!table || !swap) return 0;
  std::vector<char*> slotAddresses;
  try {
    slotAddresses.resize(count);
  } catch (const std::bad_alloc&) {
    return 0;
  }
  // Slot i starts at byte width * i, so slot 3 starts at 48. These addresses stay fixed during the
  // sort; only the slot contents move.
  for (int i = 0; i < count; ++i) slotAddresses[i] = table.get() + std::size_t(width) * i;
  FillKeywordList(slotAddresses.data());
  // Exchange sort that steps back after every exchange and then resumes where it stood.
  int i = 0;
  int furthest = 0;
  // Slots 0 to furthest are in order whenever the scan moves past furthest. For C, A, B: A and C
  // are exchanged at i 0, and the scan resumes at furthest 1; B and C are exchanged at i 1,
  // furthest becomes 2 and i returns to 0; two comparisons without an exchange then end the loop
  // with A, B, C.
  while (i < count - 1) {
    // The test must stay strict: exchanging equal neighbours could step back and forth without
    // end.
    if (std::strcmp(slotAddresses[i + 1], slotAddresses[i]) < 0) {
      std::memcpy(swap.get(), slotAddresses[i], width);
      std::memcpy(slotAddresses[i], slotAddresses[i + 1], width);
      std::memcpy(slotAddresses[i + 1], swap.get(), width);
      if (furthest < i + 1) furthest = i + 1;
      i = i > 0 ? i - 1 : furthest;
    } else {
      ++i;
    }
  }
  m_pKeywordTable = std::move(table);
  m_nKeywordCount = count;
  return 1;
}

int KeywordTable::IsKeyword(std::string& word) const {
  // The caller's string stays in upper case whatever the result. The cast to unsigned char is
  // needed because toupper is undefined for negative values.
  for (char& c : word) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  int low = 0;
  int high = m_nKeywordCount;
  // The word can only lie in slots low to high - 1. With 315 slots the first probe is 157; a
  // smaller word sets high to 157 and the next probe is 78. An empty table skips the loop.
  while (low < high) {
    int middle = low + (high - low) / 2;
    int order = std::strcmp(word.c_str(), Slot(middle));
    if (order == 0) return 1;
    if (order < 0)
      high = middle;
    else
      low = middle + 1;
  }
  return 0;
}

int CKESMOApp::BuildKeywordTable() {
  auto table = std::make_shared<KeywordTable>();
  // A failed build returns before the assignment, so a table built earlier stays in use.
  if (!table->Build()) return 0;
  m_keywordTable = std::move(table);
  return 1;
}

int CKESMOApp::IsKeyword(std::string& word) {
  if (!m_keywordTable) {
    // Raises the word even without a table, so callers see the same effect on their string either
    // way.
    for (char& c : word) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return 0;
  }
  return m_keywordTable->IsKeyword(word);
}

// The leading :: selects the free function; without it this method would call itself.
void CKESMOApp::GetKeywordTableSize(int* width, int* count) { ::GetKeywordTableSize(width, count); }
