// The general twin's own client datasets and their default events.

#include "data/dm_geral_server.h"

#include "data/vinculo_modulos.h"
#include "platform/db/client_dataset.h"

namespace ombrexa {

// Creates seven client datasets as children of this module. Each is named so that ClienteProprio
// can find it later, is given its named parameters, is linked through VinculaDataSet, and gets the
// default reconcile-error handler. Every dataset except cdsValorPorNCM also gets the default
// after-cancel, after-delete and after-post handlers.
void TdmGeralServer::CriaClientesProprios()
{
    const QStringList usuario{QStringLiteral("Usuario")};
    const std::pair<const char *, QStringList> clientes[] = {
        {"cdsDefault",
         {QStringLiteral("Empresa"), QStringLiteral("Revenda"), QStringLiteral("Formulario"), QStringLiteral("Usuario"),
          QStringLiteral("Contador"), QStringLiteral("Contador1")}},
        {"cdsPermissaoMenuA", usuario},
        {"cdsPermissaoFuncao", usuario},
        {"cdsNota", {}},
        {"cdsItens", {}},
        {"cdsMovtoImpostos", {}},
        {"cdsValorPorNCM", {}},
    };
    for (const auto &[nome, parametros] : clientes) {
        // The module owns each dataset as its Qt parent, so none is deleted here.
        auto *cds = new TClientDataSet(this);
        cds->setObjectName(QString::fromLatin1(nome));
        for (const QString &p : parametros)
            cds->Params().Add(p);
        VinculaDataSet(*cds, this, false);
        cds->OnReconcileError = [this](TClientDataSet &ds, TUpdateKind tipo, const TErroReconcile &erro) {
            return cdsPadraoReconcileError(ds, tipo, erro);
        };
        // The values by NCM are only read: a refused change there is reported, never written back at once.
        if (cds->objectName() == QLatin1String("cdsValorPorNCM"))
            continue;
        cds->AfterCancel = [this](TDataSet &ds) { cdsPadraoAfterCacel(ds); };
        cds->AfterDelete = [this](TDataSet &ds) { cdsPadraoAfterDelete(ds); };
        cds->AfterPost = [this](TDataSet &ds) { cdsPadraoAfterPost(ds); };
    }
}

// Finds a dataset by object name among direct children only. It returns null when no child has
// that name.
TClientDataSet *TdmGeralServer::ClienteProprio(const QString &nome) const
{
    return findChild<TClientDataSet *>(nome, Qt::FindDirectChildrenOnly);
}

} // namespace ombrexa
