#pragma once
// The document description the spooler takes at StartDocPrinterW and hands the port and language
// monitors at StartDocPort (level 1).
struct DOC_INFO_1W {
  const char16_t* pDocName;
  const char16_t* pOutputFile;  // null or empty: the printer's queue
  const char16_t* pDatatype;    // null: the printer's datatype
};
