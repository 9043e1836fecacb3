#pragma once
// The observer of image documents. A listener and the documents it listens to
// know each other: the document keeps its list of listeners, the listener the
// set of documents it is registered with, so that whichever goes first
// unregisters from the other. Registration and notification happen on the
// interface thread only.

#include <set>

namespace orvane {

class ImageModel;

class ImageListener {
public:
    ImageListener() = default;
    // Removes itself from every document it is registered with.
    virtual ~ImageListener();
    ImageListener(const ImageListener&) = delete;
    ImageListener& operator=(const ImageListener&) = delete;

    // A document changed; the code is one of ImageModel::Change.
    virtual void OnImageChanged(int code) = 0;

    // Kept by the documents' AddListener and RemoveListener and by a
    // document's destruction; not for other callers.
    void AddModel(ImageModel* model) { models_.insert(model); }
    void RemoveModel(ImageModel* model) { models_.erase(model); }
    const std::set<ImageModel*>& GetModels() const { return models_; }

private:
    std::set<ImageModel*> models_;
};

}  // namespace orvane
