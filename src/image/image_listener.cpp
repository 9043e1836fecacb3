#include "image/image_listener.h"

#include "image/image_model.h"

namespace orvane {

ImageListener::~ImageListener() {
    // RemoveListener erases the document from models_, so walk a copy.
    const std::set<ImageModel*> models = models_;
    for (ImageModel* model : models) model->RemoveListener(this);
    models_.clear();
}

}  // namespace orvane
