#include "PictureCommand.h"

#include "PictureFile.h"

namespace tovrell {

int SetCommand(const CommandArguments& args) {
  const auto picture = args.options.constFind(QStringLiteral("--picture"));
  if (picture == args.options.cend()) throw UsageError("set needs --picture FILE or --picture none");
  TDocument doc = LoadDocument(args.positionals[0]);
  // A file called "none" is still reachable as ./none.
  doc.Picture = *picture == QLatin1String("none") ? TPicture{} : LoadPictureFile(*picture);
  WriteDocumentOutput(args.positionals[0], doc);
  return 0;
}

}  // namespace tovrell
