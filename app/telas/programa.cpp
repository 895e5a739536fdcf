#include "app/telas/programa.h"

#include "app/parada_sinal.h"
#include "app/telas/acesso_tela.h"
#include "app/telas/fechamentos_tela.h"
#include "app/telas/frm_atualiza_dados.h"
#include "app/telas/frm_login.h"
#include "app/telas/frm_menu.h"
#include "app/telas/aviso_espera.h"
#include "app/telas/frm_msg_erro.h"
#include "app/verifica_atualizacao.h"
#include "business/instala_negocio.h"
#include "fiscal/regras_fiscais_padrao.h"
#include "fiscal/reforma_tributaria.h"
#include "business/telas/busca_arquivo_exportacao.h"
#include "business/telas/seleciona_registros.h"
#include "data/dm_funcoes_gerais.h"
#include "integrations/servicos_crm_padrao.h"
#include "integrations/dm_integracao_vorn_dms_geral.h"
#include "integrations/ciclo_manutencao_padrao.h"
#include "integrations/data_lake.h"
#include "integrations/envios_negocio_padrao.h"
#include "platform/core/dialogos.h"
#include "platform/core/exception.h"
#include "platform/ui/dialogos_qt.h"

#include <QApplication>
#include <QDialog>
#include <QLocale>
#include <QTimer>
#include <memory>

namespace ombrexa {

namespace {

// The login form lives from the start-up to the end; each step of the main window reaches it here.
void LigaEtapas(std::unique_ptr<TfrmLogin> &frmLogin)
{
    TEtapasInicio &etapas = EtapasInicio();
    etapas.CriaLogin = [&frmLogin]() {
        if (!frmLogin)
            frmLogin = std::make_unique<TfrmLogin>();
    };
    etapas.VerificaAtualizacao = []() { return VerificaAtualizacao(); };
    etapas.LogaUsuario = [&frmLogin](const QString &usuario, const QString &senha, const QString &empresa,
                                     const QString &revenda) {
        if (!frmLogin)
            frmLogin = std::make_unique<TfrmLogin>();
        if (frmLogin->LogaUsuario(usuario, senha, empresa, revenda))
            return 0;
        return frmLogin->BancoFalhou() ? int{kSaidaFalhaBancoInicio} : int{kSaidaLoginRecusado};
    };
}

// The start-up's status: 0 when the main window was created. An error it did not expect (the database's, above
// all) ends the program with its message and the database's status, never past the start-up.
int CriaMenu(TfrmMenu &menu)
{
    try {
        return menu.FormCreate() ? 0 : menu.CodigoSaida();
    } catch (const Exception &e) {
        Dialogos().Mensagem(QString(), e.Message(), TMsgDlgType::mtError, mbOK, mbOK);
        return kSaidaFalhaBancoInicio;
    }
}

bool FormShowProtegido(TfrmMenu &menu)
{
    try {
        return menu.FormShow();
    } catch (const Exception &e) {
        Dialogos().Mensagem(QString(), e.Message(), TMsgDlgType::mtError, mbOK, mbOK);
        return false;
    }
}

// A stop that finds a dialog waiting for an answer closes it, as if it had been cancelled: a stopped program waits for
// nobody, and the code that opened the dialog goes on and returns to the loop that ends.
void FechaDialogosModais()
{
    for (QWidget *janela : QApplication::topLevelWidgets())
        if (auto *dialogo = qobject_cast<QDialog *>(janela); dialogo && dialogo->isVisible() && dialogo->isModal())
            dialogo->reject();
}

// A stop that came at any moment ends the program with its own status (and goes on to the restarted copy).
int CodigoFinal(int codigo)
{
    const int sinal = EncerraParadaPorSinal();
    return sinal == 0 ? codigo : CodigoSaidaSinal(sinal);
}

} // namespace

int ExecutaPrograma(QApplication &app)
{
    // No application display name: Qt would append it to every window's title, and the desktop's title bars
    // would cut the dialogs' own titles short.
    QLocale::setDefault(QLocale(QLocale::Portuguese, QLocale::Brazil));
    InstalaRegrasFiscaisPadrao();
    // The tax rules choose a reform classification in the forms layer's record dialog.
    DefineSelecionaRegistrosFiscal([](const QString &sql, const QString &chave, QStringList &selecao, int indice,
                                      const QString &titulos, const QString &janela) {
        return dmFuncoesGerais && SelecionaRegistros(*dmFuncoesGerais, sql, chave, janela, titulos, indice, selecao);
    });
    InstalaServicosCRMPadrao();
    InstalaRegrasCreditoPadrao();
    InstalaServicosCicloManutencaoPadrao();
    InstalaEnviosNegocioPadrao();
    InstalaServicosNegocio();
    DialogosQt dialogosQt;
    InstalaAcessoTela();
    if (!SemTela()) {
        VigiaPerdaDaTela();
        InstalaDialogos(&dialogosQt);
        InstalaFormularioMsgErro();
        InstalaAvisoEspera();
        InstalaBuscaArquivoExportacao();
    }
    // Without a display the last window closing must not end the loop before the work is done.
    app.setQuitOnLastWindowClosed(!SemTela());

    int codigo = 0;
    std::unique_ptr<TfrmLogin> frmLogin;
    LigaEtapas(frmLogin);
    {
        TfrmMenu menu;
        const int codigoInicio = CriaMenu(menu);
        // The database client's first attachment is over (or never came): the program's own handling of the stop
        // signals takes over from here, and one held back meanwhile arrives now. A run sees the signal between its
        // files and ends the program itself once the file in hand is settled; at any other moment it ends here, also
        // while a dialog of a run waits (its last message, an error).
        InstalaParadaPorSinal();
        if (codigoInicio != 0 || SinalParada() != 0) {
            InstalaDialogos(nullptr);
            return CodigoFinal(codigoInicio);
        }
        // The task's lines are saved beside the program when nobody can read its window any more: the display gone,
        // or a close passed on by the copy before.
        const auto guardaLinhas = [&menu](const QString &motivo) {
            if (auto *tarefa = menu.findChild<TfrmAtualizaDados *>())
                tarefa->GuardaLogDoFechamento(motivo);
        };
        const TGuardaPerdaTela guardaDoPrograma([guardaLinhas] { guardaLinhas(MotivoTelaPerdida()); });
        AoSinalParada([&menu, guardaLinhas](int sinal) {
            auto *tarefa = menu.findChild<TfrmAtualizaDados *>();
            if (tarefa && tarefa->ProcessandoArquivos())
                return;
            if (!SemTela() && ParadaPorFechamento())
                guardaLinhas(MotivoParada());
            FechaDialogosModais();
            menu.Encerra(CodigoSaidaSinal(sinal));
        });
        menu.show();
        QTimer::singleShot(0, &menu, [&menu]() {
            if (!FormShowProtegido(menu))
                menu.Encerra(menu.CodigoSaida());
        });
        codigo = ExecutaLacoPrincipal();
        if (codigo == 0)
            codigo = menu.CodigoSaida();
        AoSinalParada({});
        // Data-lake posts still running get their time-out before the connection they may restore marks on goes.
        AguardaEnviosDataLake(TempoEsperaEnviosDataLakeMs());
    }
    // The windows are gone now, and no close can reach them any more: one the display delivered to them after a full
    // batch started the next copy (a window manager's frame may stay on screen a moment after its window went), or the
    // display gone since then, still stops the chain.
    AtendeFechamentoAposEntrega();
    InstalaDialogos(nullptr);
    return CodigoFinal(codigo);
}

} // namespace ombrexa
