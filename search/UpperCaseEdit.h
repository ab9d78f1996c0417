// A one-line box whose letters turn into capitals as they are typed (the search windows' name fields).
#pragma once

#include <QLineEdit>

namespace search {

class UpperCaseEdit : public QLineEdit {
    Q_OBJECT
public:
    explicit UpperCaseEdit(QWidget* parent = nullptr);

protected:
    void keyPressEvent(QKeyEvent* event) override;

private:
    void capitalise();
};

} // namespace search
