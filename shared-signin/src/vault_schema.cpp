#include "shared-signin/src/vault_schema.h"

namespace zv::signin {

const SecretSchema* vault_schema() noexcept {
  static const SecretSchema schema = {
      kVaultSchemaName,
      SECRET_SCHEMA_NONE,  // the schema's name is matched too (attribute "xdg:schema")
      {
          {kTargetAttribute, SECRET_SCHEMA_ATTRIBUTE_STRING},
          {kUserAttribute, SECRET_SCHEMA_ATTRIBUTE_STRING},
          {nullptr, SECRET_SCHEMA_ATTRIBUTE_STRING},
      },
  };
  return &schema;
}

}  // namespace zv::signin
