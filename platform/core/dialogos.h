#pragma once

#include <QString>
#include <QStringList>
#include <deque>
#include <memory>
#include <vector>

namespace ombrexa {

// Kinds and buttons of the message dialogs, with the platform's ordinal values.
enum class TMsgDlgType { mtWarning, mtError, mtInformation, mtConfirmation, mtCustom };

enum TMsgDlgBtn : unsigned {
    mbYes = 1u << 0, mbNo = 1u << 1, mbOK = 1u << 2, mbCancel = 1u << 3, mbAbort = 1u << 4, mbRetry = 1u << 5,
    mbIgnore = 1u << 6, mbAll = 1u << 7, mbNoToAll = 1u << 8, mbYesToAll = 1u << 9, mbHelp = 1u << 10,
    mbClose = 1u << 11,
};
using TMsgDlgButtons = unsigned;
constexpr TMsgDlgButtons mbYesNo = mbYes | mbNo;
constexpr TMsgDlgButtons mbYesNoCancel = mbYes | mbNo | mbCancel;
constexpr TMsgDlgButtons mbOKCancel = mbOK | mbCancel;

// Modal results as the platform numbers them.
enum TModalResult : int {
    mrNone = 0, mrOk = 1, mrCancel = 2, mrAbort = 3, mrRetry = 4, mrIgnore = 5, mrYes = 6, mrNo = 7, mrClose = 8,
    mrHelp = 9, mrAll = 12, mrNoToAll = 13, mrYesToAll = 14,
};

// The modal result a button gives.
TModalResult ResultadoDoBotao(TMsgDlgBtn botao);
// The Portuguese caption of a dialog kind ("Aviso", "Erro", "Informação", "Confirmação"; empty for mtCustom).
QString TituloDoTipo(TMsgDlgType tipo);

// The one service through which every message, question and input box passes. The program installs the widget
// implementation when it has a display; without one the headless service answers; tests install a recorder.
class IDialogos {
public:
    virtual ~IDialogos() = default;
    // Shows a message and returns the modal result of the button chosen. An empty caption takes the kind's.
    virtual int Mensagem(const QString &titulo, const QString &texto, TMsgDlgType tipo, TMsgDlgButtons botoes,
                         TMsgDlgBtn padrao) = 0;
    // Asks for a text; false when cancelled (the value is then unchanged).
    virtual bool Entrada(const QString &titulo, const QString &pergunta, QString &valor) = 0;
    // Asks for a folder, starting at inicial; false when cancelled.
    virtual bool Pasta(const QString &titulo, const QString &inicial, QString &pasta) = 0;
};

IDialogos &Dialogos();
// Installs a service (not owned) and returns the one it replaces; nullptr restores the headless default.
IDialogos *InstalaDialogos(IDialogos *servico);
// True when the process has no display to show windows on (offscreen or minimal platform, no GUI application).
bool SemTela();
// One line on standard error, flushed at once. A line break inside it, "\r\n" or a lone "\r", is written as "\n":
// a terminal would draw the text after a lone carriage return over the line's start, and a file or a mail of a
// scheduled run shows each line ended by LF alone.
void EscreveErro(const QString &linha);
// One line on standard output the same way; false, with the cause, when it could not be written there (the output
// closed, a full disk, a pipe nobody reads).
bool EscreveSaida(const QString &linha, QString *causa = nullptr);
// Called first thing in the program. One started with a standard stream closed (">&-") would get that descriptor
// back for the first file it opens, the database or a log, and every later line written to the stream would land
// in that file: each closed one is held on /dev/null instead, and standard output then counts as unwritable.
void SeguraDescritoresPadrao();
// Standard output was closed when the program started (SeguraDescritoresPadrao).
bool SaidaPadraoFechada();
// Standard error was closed when the program started (SeguraDescritoresPadrao).
bool ErroPadraoFechado();

// Without a display: every message goes to standard error and the default answer is taken.
class DialogosSemTela : public IDialogos {
public:
    int Mensagem(const QString &titulo, const QString &texto, TMsgDlgType tipo, TMsgDlgButtons botoes,
                 TMsgDlgBtn padrao) override;
    bool Entrada(const QString &titulo, const QString &pergunta, QString &valor) override;
    bool Pasta(const QString &titulo, const QString &inicial, QString &pasta) override;
};

// Test double: records every dialog and answers from a script (the default button when the script is empty).
class GravadorDialogos : public IDialogos {
public:
    struct Registro {
        enum Tipo { Mensagem, Entrada, Pasta } chamada;
        TMsgDlgType tipo;
        QString titulo;
        QString texto;
    };

    GravadorDialogos();
    ~GravadorDialogos() override;

    void RespondeMensagem(int resultado) { m_respostas.push_back(resultado); }
    // An input or folder answer; std::nullopt-like cancel when cancelado is true.
    void RespondeTexto(const QString &texto, bool cancelado = false) { m_textos.push_back({texto, cancelado}); }

    const std::vector<Registro> &Registros() const { return m_registros; }
    QStringList Textos() const;
    void Limpa() { m_registros.clear(); }

    int Mensagem(const QString &titulo, const QString &texto, TMsgDlgType tipo, TMsgDlgButtons botoes,
                 TMsgDlgBtn padrao) override;
    bool Entrada(const QString &titulo, const QString &pergunta, QString &valor) override;
    bool Pasta(const QString &titulo, const QString &inicial, QString &pasta) override;

private:
    struct Texto { QString valor; bool cancelado; };
    bool ProximoTexto(QString &valor);

    std::vector<Registro> m_registros;
    std::deque<int> m_respostas;
    std::deque<Texto> m_textos;
    IDialogos *m_anterior = nullptr;
};

} // namespace ombrexa
