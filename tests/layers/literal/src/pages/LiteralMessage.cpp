// A message text written in place instead of taken from the catalog.
void RefuseEmptyName(QWidget* parent)
{
    ShowMessage(
        QStringLiteral("The name must not be empty"), parent);
}
