#include "sampledata/update_document.h"

#include "sampledata/update_document_writer.h"

bool WriteUpdateDocument(const UpdateDocument& document, std::string& bytes, std::string& error) {
  UpdateDocumentWriter writer(document.name, document.columns);
  for (const std::vector<std::wstring>& row : document.rows)
    writer.AddRow(row);
  return writer.Finish(bytes, error);
}
