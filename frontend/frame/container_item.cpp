/*
 * Keeps the moved description and a plain container pointer it never deletes.
 */
#include "frontend/frame/container_item.h"

CKESMOCntrItem::CKESMOCntrItem(std::string description, CTextDoc* container)
    : m_description(std::move(description)), m_pContainer(container) {}

CKESMOCntrItem::~CKESMOCntrItem() = default;
