/*
 * Shows one certificate's processed output in a read-only table inside a modal dialog. The
 * constructor does all the filling: the model builds its grid from the record, row 0 becomes the
 * column headings and the other rows become table items. ShowProcessedOutput therefore makes the
 * form first and then asks it whether there is anything to show.
 */
#include "entry/tools/frmProcOutput.h"

#include <QHeaderView>
#include <QKeyEvent>
#include <QTableWidget>
#include <QVBoxLayout>

#include "common/base/qtUserDialogs.h"
#include "common/dialogs/qtDialogSupport.h"

namespace plox {

TProcOutputFrm::TProcOutputFrm(QWidget* centreOn, const CertRecord& record) : QDialog(centreOn), model_(record) {
  setObjectName(QStringLiteral("ProcOutputFrm"));
  setWindowTitle(FromLatin(kProcOutputCaption));
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  grid_ = new QTableWidget(kProcOutputRows - 1, kProcOutputColumns, this);
  grid_->setObjectName(QStringLiteral("ProcessGrid"));
  grid_->verticalHeader()->hide();
  grid_->setEditTriggers(QAbstractItemView::NoEditTriggers);
  grid_->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
  grid_->verticalHeader()->setDefaultSectionSize(24);
  static constexpr int kWidths[kProcOutputColumns] = {64, 505, 47, 76};
  for (int c = 0; c < kProcOutputColumns; ++c) grid_->setColumnWidth(c, kWidths[c]);
  layout->addWidget(grid_);
  // With 16 model rows this gives 716 by 392 pixels. The widths repeat kWidths and the 24 in the
  // height repeats the row size set above, so change them together.
  resize(64 + 505 + 47 + 76 + 24, 24 * kProcOutputRows + 8);

  model_.FormCreate();
  const auto& rows = model_.Grid();
  QStringList heading;
  for (const std::string& cell : rows[0]) heading << FromLatin(cell);
  grid_->setHorizontalHeaderLabels(heading);
  for (int r = 1; r < kProcOutputRows; ++r) {
    for (int c = 0; c < kProcOutputColumns; ++c) {
      // Model row 1 lands in table row 0, since the heading takes no table row. The table owns the
      // items.
      grid_->setItem(r - 1, c, new QTableWidgetItem(FromLatin(rows[static_cast<size_t>(r)][static_cast<size_t>(c)])));
    }
  }
  CenterOverMainWindow(this, centreOn);
}

void TProcOutputFrm::keyReleaseEvent(QKeyEvent* event) {
  if (event->key() == Qt::Key_Escape) {
    reject();
    return;
  }
  QDialog::keyReleaseEvent(event);
}

int TProcOutputFrm::ShowModal() { return ModalResultOf(exec()); }

void ShowProcessedOutput(const CertRecord& record, QWidget* centreOn) {
  TProcOutputFrm form(centreOn, record);
  if (form.HasProcessedData()) form.ShowModal();
}

}  // namespace plox
